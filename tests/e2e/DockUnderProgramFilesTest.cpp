// The real program on a dock installed under Program Files, laid out as
// Windows leaves it once it redirected the dock's writes into the per-user
// copy of its folder: what the window shows, and where the window's restore,
// "/auto" and "/restore" read and write.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "support/DockStarts.h"
#include "support/ManagerDriver.h"
#include "support/NewProcesses.h"
#include "support/RunWatch.h"
#include "support/VirtualStoreScene.h"
#include "ui/TessarineProfileManager.h"

namespace {
using namespace std::chrono_literals;
using Lines = std::vector<std::wstring>;
using Tags = std::vector<std::string>;
using Id = TformManager::ControlId;

std::wstring WithoutSeparator(std::wstring path) {
    path.pop_back();
    return path;
}

class DockUnderProgramFilesRun : public testing::Test {
protected:
    void SetUp() override {
        scene_.Folder().CopyProgram(L"TessarineProfileManager.exe");
        scene_.Folder().CopyProgram(L"Tessarine.exe");
        programProfilesBefore_ = TreeWithBytes(scene_.ProgramProfiles());
    }

    // The program folder's own files, as the installer left them.
    void ExpectProgramFolderUntouched() {
        EXPECT_EQ(scene_.Folder().LiveTags(), (Tags{"installed", "installed", "installed"}));
        EXPECT_EQ(TreeWithBytes(scene_.ProgramProfiles()), programProfilesBefore_) << "a profile there changed";
    }

    // Runs the program with arguments to its end; its exit code.
    std::optional<DWORD> Run(const std::wstring& arguments) {
        return RunWithoutWindow(scene_.Program(), arguments, [](HWND box) {
                   ADD_FAILURE() << "a message box: " << Utf8FromWide(MessageBoxText(box));
               }).exitCode;
    }

    NewProcessesEnder started_{{L"Tessarine.exe"}};
    VirtualStoreScene scene_;
    Tree programProfilesBefore_;
};

TEST_F(DockUnderProgramFilesRun, WindowListsBothFoldersSaysWhereTheFilesAreAndRestoresIntoThePerUserCopy) {
    ManagerDriver driver(scene_.Folder());
    Lines items = ManagerDriver::ListItems(driver.MainControl(Id::idListBox1));
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (Lines{L"both", L"only-program", L"only-user"}));
    const Lines whereTheFilesAre = {
        L"Status-messages:", L"* 3 Backups loaded.",
        L"* Tessarine reads its files from \"" + WithoutSeparator(scene_.PerUserCopy()) + L"\"."};
    EXPECT_EQ(driver.StatusLines(), whereTheFilesAre);

    // The complete profile kept in both places: each file from the per-user
    // copy's profile where it has it, into the per-user copy.
    HWND list = driver.MainControl(Id::idListBox1);
    ManagerDriver::ClickAndWait(driver.MainControl(Id::idRadio2));
    ManagerDriver::SelectItem(list, ManagerDriver::IndexOf(list, L"both"));
    ManagerDriver::ClickAndWait(driver.MainControl(Id::idBtRestore));
    EXPECT_EQ(driver.StatusLines().back(), L"* Profile restored.");
    EXPECT_EQ(TempDockFolder::TagsIn(scene_.PerUserCopy()), (Tags{"user", "program", "user"}));
    // What the dock read before it, kept in the per-user copy's profiles:
    // its own files there, the installed one it had not written.
    EXPECT_EQ(TempDockFolder::TagsIn(scene_.PerUserProfiles() + L"before-switch\\"), (Tags{"dock", "installed", "dock"}));
    ExpectProgramFolderUntouched();
    EXPECT_TRUE(WaitUntil([&] { return DockStarts(scene_.Program()).size() == 1; })) << "the dock was not started";

    // Deleting the selected profile removes it from both places; the list's
    // reload does not repeat where the files are.
    ManagerDriver::ClickAndWait(driver.MainControl(Id::idBtDelete));
    const Lines after = driver.StatusLines();
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[after.size() - 2], L"* 1 profile deleted");
    EXPECT_EQ(after.back(), L"* 3 Backups loaded.");
    EXPECT_EQ(std::count(after.begin(), after.end(), whereTheFilesAre.back()), 1);
    EXPECT_FALSE(FolderExists(scene_.ProgramProfiles() + L"both"));
    EXPECT_FALSE(FolderExists(scene_.PerUserProfiles() + L"both"));
}

TEST_F(DockUnderProgramFilesRun, AutoRotatesTheGenerationsInThePerUserCopy) {
    size_t runs = 0;
    for (const char* tag : {"first", "second", "third"}) {
        WriteFileBytes(scene_.PerUserCopy() + L"Settings.xml", FileContent(tag, L"Settings.xml"));
        EXPECT_EQ(Run(L"/auto"), std::optional<DWORD>(0)) << tag;
        ++runs;
        EXPECT_TRUE(WaitUntil([&] { return DockStarts(scene_.Program()).size() == runs; })) << "no dock started";
        started_.EndAll();
    }
    EXPECT_EQ(TempDockFolder::TagsIn(scene_.PerUserProfiles() + L"autobackup-1\\"), (Tags{"dock", "installed", "third"}));
    EXPECT_EQ(TempDockFolder::TagsIn(scene_.PerUserProfiles() + L"autobackup-2\\"),
              (Tags{"dock", "installed", "second"}));
    EXPECT_EQ(TempDockFolder::TagsIn(scene_.PerUserProfiles() + L"autobackup-3\\"), (Tags{"dock", "installed", "first"}));
    ExpectProgramFolderUntouched();
}

TEST_F(DockUnderProgramFilesRun, RestoreCommandFindsAProgramFolderProfileAndWritesThePerUserCopy) {
    EXPECT_EQ(Run(L"/restore only-program"), std::optional<DWORD>(0));
    EXPECT_EQ(TempDockFolder::TagsIn(scene_.PerUserCopy()), (Tags{"program", "program", "program"}));
    ExpectProgramFolderUntouched();
    EXPECT_TRUE(WaitUntil([&] { return DockStarts(scene_.Program()).size() == 1; })) << "the dock was not started";
}

// The per-user copy holds the dock's files but no "profiles" yet: the keep
// before a restore makes it there rather than refuse the restore.
TEST_F(DockUnderProgramFilesRun, RestoresAProgramFolderProfileBeforeThePerUserCopyHasProfiles) {
    size_t starts = 0;
    for (const bool fromWindow : {true, false}) {
        SCOPED_TRACE(fromWindow ? "the window's restore" : "/restore");
        RemoveTree(scene_.PerUserProfiles());
        // The dock's files as the scene lays them out: two written by the
        // dock into the per-user copy, one as installed.
        for (const wchar_t* file : {L"DockItems.xml", L"Settings.xml"})
            WriteFileBytes(scene_.PerUserCopy() + file, FileContent("dock", file));
        ::DeleteFileW((scene_.PerUserCopy() + L"DockletsData.xml").c_str());
        // The window stays open until its dock has started.
        std::optional<ManagerDriver> driver;
        if (fromWindow) {
            driver.emplace(scene_.Folder());
            HWND list = driver->MainControl(Id::idListBox1);
            ManagerDriver::ClickAndWait(driver->MainControl(Id::idRadio2));
            ManagerDriver::SelectItem(list, ManagerDriver::IndexOf(list, L"only-program"));
            ManagerDriver::ClickAndWait(driver->MainControl(Id::idBtRestore));
            EXPECT_EQ(driver->StatusLines().back(), L"* Profile restored.");
        } else {
            EXPECT_EQ(Run(L"/restore only-program"), std::optional<DWORD>(0));
        }
        EXPECT_EQ(TempDockFolder::TagsIn(scene_.PerUserCopy()), (Tags{"program", "program", "program"}));
        EXPECT_EQ(TempDockFolder::TagsIn(scene_.PerUserProfiles() + L"before-switch\\"),
                  (Tags{"dock", "installed", "dock"}));
        ExpectProgramFolderUntouched();
        ++starts;
        EXPECT_TRUE(WaitUntil([&] { return DockStarts(scene_.Program()).size() == starts; })) << "no dock started";
        started_.EndAll();
    }
}

TEST_F(DockUnderProgramFilesRun, RestoreCommandChecksTheFilesWhereTheyAre) {
    // "both" has Settings.xml in the per-user copy's profile only after it
    // goes from the program folder's: still complete, file by file.
    ::DeleteFileW((scene_.ProgramProfiles() + L"both\\Settings.xml").c_str());
    programProfilesBefore_ = TreeWithBytes(scene_.ProgramProfiles());
    EXPECT_EQ(Run(L"/restore both /settings"), std::optional<DWORD>(0));
    EXPECT_EQ(TempDockFolder::TagsIn(scene_.PerUserCopy()), (Tags{"dock", "", "user"}));
    ExpectProgramFolderUntouched();
}
}  // namespace
