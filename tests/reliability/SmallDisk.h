#pragma once
// A small disk that can be filled: the tmpfs that the test's script mounts
// and names in TPM_FULL_DISK_FOLDER (Wine reaches it through Z:). Where the
// mount was refused, or the program runs without the script, there is none
// and the tests that need it skip, saying why; or fail, where the script
// says that the mount was meant to work.
#include <windows.h>

#include <memory>
#include <string>

#include "support/TempDockFolder.h"

class SmallDisk {
public:
    SmallDisk();
    ~SmallDisk();  // frees the room taken by Fill
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Available() const { return !root_.empty(); }
    // Whether the tests that need the disk must fail without it rather than
    // skip: the script says so where the mount was meant to work.
    bool Required() const { return required_; }
    // Why there is no small disk, for the skip message.
    const std::string& WhyNot() const { return whyNot_; }

    // A fresh dock folder on the small disk.
    std::unique_ptr<TempDockFolder> NewDockFolder() const;

    // Fills the disk, then frees about `leave` bytes: less than a copy of
    // bigCopy bytes needs, so that copy runs out of room on its way.
    // Returns false (with a test failure) when that could not be arranged.
    bool FillLeaving(ULONGLONG leave, ULONGLONG bigCopy);

private:
    std::wstring root_;  // with a trailing separator
    std::string whyNot_;
    bool required_ = false;
};
