// The real program while another program holds one of the files it works
// on, the way a virus scanner (reading, not sharing the delete) or a sync
// client (writing, sharing the reading) holds a file it has just seen. Wine
// refuses the same calls as Windows does here: a rename onto the held file,
// its rename and its delete, and an open for reading while it is written.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Text.h"
#include "dock/DockDetection.h"
#include "support/CaseNames.h"
#include "support/DockStarts.h"
#include "support/LockedFile.h"
#include "support/ManagerDriver.h"
#include "support/NewProcesses.h"
#include "support/Processes.h"
#include "support/RunWatch.h"
#include "support/StandInDock.h"
#include "support/TempDockFolder.h"
#include "ui/TessarineProfileManager.h"
#include "ui/formEnterName.h"

namespace {
using namespace std::chrono_literals;
using Tags = std::vector<std::string>;
const Tags kLive{"live", "live", "live"};
const Tags kSaved{"saved", "saved", "saved"};
constexpr auto kMoment = 1500ms;

constexpr wchar_t kHeldAdvice[] =
    L"\nAnother program (a virus scanner or a sync client, say) kept a file open. Trying again in a moment usually "
    L"works.";

// A dock folder with the program, the stand-in dock, the live files "live",
// the profile "work" saved as "saved" and three automatic generations.
class HeldFileScene : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(IsDockRunning()) << "a Tessarine.exe from elsewhere is running; the test cannot tell its own";
        folder_.CopyProgram(L"TessarineProfileManager.exe");
        folder_.CopyProgram(L"Tessarine.exe");
        folder_.WriteLiveFiles("live");
        folder_.WriteProfile(L"work", "saved");
        folder_.WriteGenerations({"one", "two", "three"});
    }

    // Starts our dock and returns once its window shows.
    void StartDock() {
        ASSERT_TRUE(StartStandInDock(dock_, folder_.Path() + L"Tessarine.exe"));
    }

    // Runs the program without a window, answers its message boxes, and
    // gives the exit code, the boxes' texts and how long the run took.
    using Run = WindowlessRun;
    Run RunCommand(const std::wstring& arguments) { return RunWithoutWindow(folder_.Path(), arguments); }

    std::wstring Live(std::wstring_view file) const { return folder_.Dock().LiveFile(file); }
    std::wstring Saved(std::wstring_view name, std::wstring_view file) const {
        return folder_.Dock().SavedFile(name, file);
    }

    NewProcessesEnder started_{{L"Tessarine.exe"}};
    TempDockFolder folder_;
    std::unique_ptr<ChildProcess> dock_;
};

// Held for a moment (1.5 s), from just before the run: each ends as if
// nothing had been held.
struct MomentCase {
    const char* what;
    std::wstring_view liveFile;
    Holder holder;
};

const MomentCase kMoments[] = {
    {"the restore waits for a live file a scanner reads", L"Settings.xml", Holder::Scanner},
    {"the keep waits for a live file a sync client writes", L"DockItems.xml", Holder::Writer},
};

class HeldForAMoment : public HeldFileScene, public testing::WithParamInterface<MomentCase> {};

TEST_P(HeldForAMoment, TheSwitchEndsAsIfNothingHadBeenHeld) {
    const MomentCase& c = GetParam();
    StartDock();
    LockedFile held(Live(c.liveFile), c.holder, kMoment);
    const Run run = RunCommand(L"/restore work");

    EXPECT_EQ(run.exitCode, std::optional<DWORD>(0));
    EXPECT_EQ(run.messages, std::vector<std::wstring>{});
    EXPECT_TRUE(held.WaitUntilLetGo(5s));
    EXPECT_EQ(folder_.LiveTags(), kSaved);
    EXPECT_EQ(folder_.ProfileTags(L"before-switch"), kLive);
    EXPECT_TRUE(WaitUntil([&] { return DocksRunningIn(folder_.Path()).size() == 1; })) << "not one dock runs";
    EXPECT_EQ(OursLeftIn(folder_.Path()), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(Table, HeldForAMoment, testing::ValuesIn(kMoments), NamedByWhat());

TEST_F(HeldFileScene, TheAutomaticRunWaitsForTheOldestGenerationAScannerReads) {
    LockedFile held(Saved(L"autobackup-3", L"Settings.xml"), Holder::Scanner, kMoment);
    const Run run = RunCommand(L"/auto");

    EXPECT_EQ(run.exitCode, std::optional<DWORD>(0));
    EXPECT_EQ(run.messages, std::vector<std::wstring>{});
    EXPECT_EQ(folder_.ProfileTags(L"autobackup-1"), kLive);
    EXPECT_EQ(folder_.ProfileTags(L"autobackup-2"), (Tags{"one", "one", "one"}));
    EXPECT_EQ(folder_.ProfileTags(L"autobackup-3"), (Tags{"two", "two", "two"}));
    EXPECT_TRUE(WaitUntil([&] { return DocksRunningIn(folder_.Path()).size() == 1; })) << "not one dock runs";
    EXPECT_EQ(OursLeftIn(folder_.Path()), std::vector<std::wstring>{});
}

TEST_F(HeldFileScene, TheWindowsRestoreAndDeleteWaitForAFileAScannerReads) {
    ManagerDriver manager(folder_);
    const HWND list = manager.MainControl(TformManager::idListBox1);
    const size_t linesAtStart = manager.StatusLines().size();

    // Restore: the live settings held.
    ManagerDriver::SelectItem(list, ManagerDriver::IndexOf(list, L"work"));
    ManagerDriver::ClickAndWait(manager.MainControl(TformManager::idRadio2));
    {
        LockedFile held(Live(L"Settings.xml"), Holder::Scanner, kMoment);
        ManagerDriver::ClickAndWait(manager.MainControl(TformManager::idBtRestore));
    }
    EXPECT_EQ(folder_.LiveTags(), kSaved);
    EXPECT_EQ(folder_.ProfileTags(L"before-switch"), kLive);
    EXPECT_TRUE(WaitUntil([&] { return DocksRunningIn(folder_.Path()).size() == 1; })) << "not one dock runs";

    // Delete: a file of the profile held.
    ManagerDriver::SelectItem(list, ManagerDriver::IndexOf(list, L"work"));
    {
        LockedFile held(Saved(L"work", L"Settings.xml"), Holder::Scanner, kMoment);
        ManagerDriver::ClickAndWait(manager.MainControl(TformManager::idBtDelete));
    }
    EXPECT_FALSE(FolderExists(folder_.Dock().Profile(L"work")));

    EXPECT_EQ(manager.StatusLinesSince(linesAtStart),
              (std::vector<std::wstring>{L"* Tessarine's current files were kept in the profile \"before-switch\".",
                                         L"* Profile restored.", L"* 1 profile deleted", L"* 4 Backups loaded."}));
    EXPECT_EQ(OursLeftIn(folder_.Path()), std::vector<std::wstring>{});
}

// A profile with a file of the user's. First a backup over it while a sync
// client writes a live file for good: the profile keeps its earlier set,
// byte for byte, never files of two configurations, and the lines say so.
// Then one of its files held for good by another program: the delete sends
// it whole to the Recycle Bin (Wine moves the folder into its trash as
// Windows moves it into the bin), or, where Windows refuses to move a folder
// with a file held, keeps it whole (the in-process tests lay that out);
// never half of it.
TEST_F(HeldFileScene, TheWindowsBackupKeepsAndTheDeleteSendsAProfileWithAFileHeldWhole) {
    EmptyTestTrash();
    WriteFileBytes(folder_.Dock().Profile(L"work") + L"\\notes.txt", "mine");
    const Tree profile = TreeWithBytes(folder_.Dock().Profile(L"work") + L"\\");
    ManagerDriver manager(folder_);
    const HWND list = manager.MainControl(TformManager::idListBox1);
    const size_t linesAtStart = manager.StatusLines().size();
    {
        LockedFile held(Live(L"DockItems.xml"), Holder::Writer);
        ManagerDriver::Click(manager.MainControl(TformManager::idBtBackup));
        const HWND dialog = manager.WaitForVisible(L"TForm1");
        ASSERT_NE(dialog, nullptr) << "the name dialog did not open";
        ::SendMessageW(::GetDlgItem(dialog, TForm1::idEdit1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"work"));
        ManagerDriver::Click(::GetDlgItem(dialog, TForm1::idButton1));
        // The list is read again once the backup has ended.
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<std::wstring> lines = manager.StatusLinesSince(linesAtStart);
            return !lines.empty() && lines.back().ends_with(L" Backups loaded.");
        })) << "the backup did not end";
    }
    EXPECT_EQ(manager.StatusLinesSince(linesAtStart),
              (std::vector<std::wstring>{
                  L"* Backup of DockItems.xml failed!",
                  L"* The file \"" + Live(L"DockItems.xml") +
                      L"\" could not be copied: another program holds it open (a virus scanner or a sync client, "
                      L"say).",
                  L"* The profile \"work\" was not changed.", L"* 4 Backups loaded."}));
    EXPECT_EQ(TreeWithBytes(folder_.Dock().Profile(L"work") + L"\\"), profile) << "the backup changed the profile";
    EXPECT_EQ(OursLeftIn(folder_.Path()), std::vector<std::wstring>{});

    const size_t linesBeforeDelete = manager.StatusLines().size();
    ManagerDriver::SelectItem(list, ManagerDriver::IndexOf(list, L"work"));
    {
        LockedFile held(Saved(L"work", L"Settings.xml"), Holder::Dock);
        ManagerDriver::ClickAndWait(manager.MainControl(TformManager::idBtDelete));
    }
    EXPECT_EQ(manager.StatusLinesSince(linesBeforeDelete),
              (std::vector<std::wstring>{L"* 1 profile deleted", L"* 3 Backups loaded."}));
    EXPECT_EQ(ManagerDriver::IndexOf(list, L"work"), -1) << "the list still shows it";
    EXPECT_EQ(TreeWithBytes(TestTrashFiles() + L"work\\"), profile) << "not whole in the Recycle Bin";
    EXPECT_EQ(OursLeftIn(folder_.Path()), std::vector<std::wstring>{});
    EmptyTestTrash();
}

// A file of the profile that a sync client writes for good: the keep, which
// compares it with the live one, and the restore, which copies it, share the
// window's one wait for it, so that the window answers again after the time
// of one operation, not two (where Windows would grey it as not responding).
TEST_F(HeldFileScene, TheWindowsKeepAndRestoreShareOneWaitForAProfileFileHeldForGood) {
    ManagerDriver manager(folder_);
    const HWND list = manager.MainControl(TformManager::idListBox1);
    ManagerDriver::SelectItem(list, ManagerDriver::IndexOf(list, L"work"));
    ManagerDriver::ClickAndWait(manager.MainControl(TformManager::idRadio2));
    const size_t linesAtStart = manager.StatusLines().size();
    const Tree profilesBefore = TreeWithBytes(folder_.Dock().Profiles());

    std::chrono::steady_clock::duration took{};
    {
        LockedFile held(Saved(L"work", L"DockItems.xml"), Holder::Writer);
        const auto start = std::chrono::steady_clock::now();
        // Sent, not posted: the click's handler runs inside it, so it returns
        // when the window answers again.
        DWORD_PTR ignored = 0;
        ASSERT_TRUE(::SendMessageTimeoutW(manager.MainControl(TformManager::idBtRestore), BM_CLICK, 0, 0, SMTO_NORMAL,
                                          30000, &ignored))
            << "the window did not answer within 30 s";
        took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(::SendMessageTimeoutW(manager.Main(), WM_NULL, 0, 0, SMTO_NORMAL, 1000, &ignored));
    }

    // Copying and starting the stand-in dock take well under a second; the
    // rest is the wait for the held file.
    EXPECT_LT(took, 4000ms + 3000ms) << "the keep and the restore each waited on their own";
    EXPECT_GE(took, 4000ms) << "the window gave up before its time";
    EXPECT_EQ(manager.StatusLinesSince(linesAtStart),
              (std::vector<std::wstring>{L"* Tessarine's current files were kept in the profile \"before-switch\".",
                                         L"* Restore of DockItems.xml failed!"}));
    EXPECT_EQ(folder_.LiveTags(), (Tags{"live", "saved", "saved"}));
    EXPECT_EQ(folder_.ProfileTags(L"before-switch"), kLive);
    EXPECT_EQ(WithoutProfile(TreeWithBytes(folder_.Dock().Profiles()), L"before-switch"), profilesBefore);
    EXPECT_TRUE(WaitUntil([&] { return DocksRunningIn(folder_.Path()).size() == 1; })) << "not one dock runs";
    EXPECT_EQ(OursLeftIn(folder_.Path()), std::vector<std::wstring>{});
}

// Held for the whole run: the failure is told within the time an operation
// may wait, and once the holder lets go every file is whole, the live and
// saved ones as before (or restored), and nothing of ours is in sight.
struct WholeRunCase {
    const char* what;
    std::wstring_view heldFile;
    Holder holder;
    DWORD exitCode;
    Tags liveAfter;
    Tags keptAfter;
    std::wstring message;
};

const WholeRunCase kWholeRuns[] = {
    {"a live file a scanner reads cannot be replaced", L"Settings.xml", Holder::Scanner, 6,
     Tags{"saved", "saved", "live"}, kLive,
     L"The profile \"work\" was not restored completely:\nRestore of Settings.xml failed!\nTessarine has been "
     L"started." + std::wstring(kHeldAdvice)},
    {"a live file a sync client writes cannot be kept", L"DockItems.xml", Holder::Writer, 8, kLive, Tags{},
     L"The profile \"work\" was not restored, because Tessarine's current files could not be kept in the profile "
     L"\"before-switch\" first:\nBackup of DockItems.xml failed!\nNothing was restored, and Tessarine has been "
     L"started." + std::wstring(kHeldAdvice)},
};

class HeldForTheWholeRun : public HeldFileScene, public testing::WithParamInterface<WholeRunCase> {};

TEST_P(HeldForTheWholeRun, TheFailureIsToldWithinTheBoundAndNothingIsLost) {
    const WholeRunCase& c = GetParam();
    StartDock();
    const Tree profilesBefore = TreeWithBytes(folder_.Dock().Profiles());
    const Run run = [&] {
        LockedFile held(Live(c.heldFile), c.holder);
        return RunCommand(L"/restore work");
    }();

    EXPECT_EQ(run.exitCode, std::optional<DWORD>(c.exitCode));
    EXPECT_EQ(run.messages, std::vector<std::wstring>{c.message});
    // Closing the stand-in dock and copying take well under a second; the
    // rest is the wait for the held file.
    EXPECT_LT(run.took, 4000ms + 3000ms) << "the switch waited too long";
    EXPECT_GE(run.took, 4000ms) << "the switch gave up before its time";
    EXPECT_EQ(folder_.LiveTags(), c.liveAfter);
    EXPECT_EQ(folder_.ProfileTags(L"before-switch"), c.keptAfter);
    EXPECT_EQ(WithoutProfile(TreeWithBytes(folder_.Dock().Profiles()), L"before-switch"), profilesBefore);
    EXPECT_TRUE(WaitUntil([&] { return DocksRunningIn(folder_.Path()).size() == 1; })) << "not one dock runs";
    EXPECT_EQ(OursLeftIn(folder_.Path()), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(Table, HeldForTheWholeRun, testing::ValuesIn(kWholeRuns), NamedByWhat());
}  // namespace
