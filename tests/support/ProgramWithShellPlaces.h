#pragma once
// The real program on a dock folder laid out by the test, with the desktop
// and the Startup folders of the test prefix in the test's own folder while
// it runs (RedirectedShellFolders), and COM on the test's thread to read
// the shortcuts it makes.
#include <gtest/gtest.h>

#include <string>

#include "support/ManagerDriver.h"
#include "support/ShellPlaces.h"
#include "support/TempDockFolder.h"

class ProgramWithShellPlaces {
public:
    explicit ProgramWithShellPlaces(const TempDockFolder& folder) : shell_(places_.Path()), driver_(folder) {}

    ManagerDriver& Driver() { return driver_; }
    const RedirectedShellFolders& Shell() const { return shell_; }

    // The line the program wrote last, once it wrote one beyond count.
    std::wstring LineAfter(size_t count) {
        EXPECT_TRUE(driver_.WaitForStatusLinesBeyond(count)) << "no new line";
        return driver_.StatusLines().back();
    }

private:
    ComApartment com_;
    TempDockFolder places_{L"places"};
    RedirectedShellFolders shell_;
    ManagerDriver driver_;
};
