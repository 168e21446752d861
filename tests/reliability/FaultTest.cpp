// Faults met by the real program under Wine: a live file locked by another
// process, a read-only live file, a profile lacking some of its files, the
// profiles folder gone while the list shows it, and a disk that fills up
// during a backup, a restore and the automatic run. After each, every file
// holds either its old or its new content, no generation is lost, and the
// status lines name what failed.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/Text.h"
#include "profiles/DockFolder.h"
#include "support/LockedFile.h"
#include "reliability/FileGuard.h"
#include "reliability/ProgramRuns.h"
#include "reliability/SmallDisk.h"
#include "reliability/Tally.h"
#include "support/TempDockFolder.h"
#include "ui/TessarineProfileManager.h"

namespace {
using Lines = std::vector<std::wstring>;
using Files = std::map<std::wstring, std::string>;

constexpr wchar_t kDockStarts[] = L"Tessarine.started.txt";

// The three files as FileContent writes them for tag, by file name.
Files SetOf(const std::string& tag) {
    Files files;
    for (auto file : kProfileFileSet) files[std::wstring(file)] = FileContent(tag, file);
    return files;
}

void SetReadOnly(const std::wstring& path, bool readOnly) {
    ::SetFileAttributesW(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

const std::wstring kKeptLine = L"* Tessarine's current files were kept in the profile \"before-switch\".";
std::wstring NotKeptLine(const std::wstring& profile) {
    return L"* The profile \"" + profile + L"\" was not restored, because Tessarine's current files could not be kept "
           L"in the profile \"before-switch\" first.";
}

bool Contains(const Lines& lines, const std::wstring& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The exit code of an automatic run that could not keep the dock's files.
constexpr DWORD kBackupIncomplete = 10;

// The one box of an automatic run that could not keep the dock's files says
// what and why, and what each generation holds now.
void ExpectTold(const std::wstring& box, const std::wstring& what) {
    EXPECT_NE(box.find(what), std::wstring::npos) << "the box does not say " << Utf8FromWide(what)
                                                  << "; it says: " << Utf8FromWide(box);
    EXPECT_NE(box.find(L"The automatic backups now: "), std::wstring::npos)
        << "the box does not say what the generations hold: " << Utf8FromWide(box);
}

class Faults : public testing::Test {
protected:
    // A dock folder with the real program and the stand-in dock, the live
    // files tagged "live" and the profile "work".
    void Prepare(std::unique_ptr<TempDockFolder> folder) {
        folder_ = std::move(folder);
        folder_->CopyProgram(L"TessarineProfileManager.exe");
        folder_->CopyProgram(L"Tessarine.exe");
        folder_->WriteLiveFiles("live");
        folder_->WriteProfile(L"work", "work");
    }
    void SetUp() override { Prepare(std::make_unique<TempDockFolder>()); }
    void TearDown() override {
        driver_.reset();
        if (folder_) EndDocksIn(folder_->Path());
        folder_.reset();
    }

    ManagerDriver& Start() {
        driver_ = std::make_unique<ManagerDriver>(*folder_);
        return *driver_;
    }
    const std::wstring& Path() const { return folder_->Path(); }
    std::wstring Live(std::wstring_view file) const { return Path() + std::wstring(file); }
    std::wstring Profiles() const { return Path() + L"profiles\\"; }
    // The dock folder's files; the stand-in dock's own record of its starts
    // is not ours.
    Tree DockTree() const {
        Tree tree = TreeWithBytes(Path());
        tree.erase(kDockStarts);
        return tree;
    }
    // Allowed changes: files of a profile or the live files taking bytes.
    static void Allow(AllowedChanges& allowed, const std::wstring& prefix, const Files& files) {
        for (const auto& [file, bytes] : files) allowed.newContent[prefix + file] = bytes;
    }
    // What a restore through the window keeps first: the live files, in a
    // new "before-switch".
    static void AllowKept(AllowedChanges& allowed, const Files& live) {
        allowed.newContent[L"profiles\\before-switch\\"] = "";
        Allow(allowed, L"profiles\\before-switch\\", live);
    }
    // Three generations of automatic backups, tagged after their number.
    void WriteGenerations() const {
        folder_->WriteGenerations({"generation 1", "generation 2", "generation 3"});
    }
    void ExpectNoWindowButTheMain() const {
        EXPECT_EQ(FindMessageBox(driver_->Process().Id()), nullptr) << "a dialog is up";
        // The application's own window (the task bar button) stands beside
        // the main window; nothing else may be up.
        for (HWND window : TopLevelWindowsOf(driver_->Process().Id(), true))
            EXPECT_TRUE(window == driver_->Main() || WindowClass(window) == L"TessarineProfileManagerApplication")
                << "another window is shown: " << Utf8FromWide(WindowClass(window));
    }

    std::unique_ptr<TempDockFolder> folder_;
    std::unique_ptr<ManagerDriver> driver_;
};

// A backup over a profile never mixes the free files with the earlier copy
// of the locked one: the profile keeps its earlier set. The restore keeps
// the live files first: the locked one stops it before it copies anything.
TEST_F(Faults, LockedLiveFileFailsTheBackupAndTheRestoreAltogether) {
    ManagerDriver& driver = Start();
    const Tree before = DockTree();
    {
        LockedFile lock(Live(L"DockItems.xml"));
        ++Tried().faultsInjected;
        size_t from = driver.StatusLines().size();
        BackupThroughWindow(driver, L"work");
        EXPECT_EQ(driver.StatusLinesSince(from),
                  (Lines{L"* Backup of DockItems.xml failed!",
                         L"* The file \"" + Live(L"DockItems.xml") +
                             L"\" could not be copied: another program holds it open (a virus scanner or a sync "
                             L"client, say).",
                         L"* The profile \"work\" was not changed.", L"* 1 Backups loaded."}));
        from = driver.StatusLines().size();
        RestoreThroughWindow(driver, L"work", 2);
        EXPECT_EQ(driver.StatusLinesSince(from), (Lines{L"* Backup of DockItems.xml failed!", NotKeptLine(L"work")}));
    }
    // Nothing changed: the profile and the live files are as they were.
    ExpectOldOrNew(before, DockTree(), AllowedChanges{});
}

TEST_F(Faults, LockedLiveFileLeavesEveryGenerationOfTheAutomaticRun) {
    WriteGenerations();
    const Tree before = TreeWithBytes(Profiles());
    {
        LockedFile lock(Live(L"DockletsData.xml"));
        ++Tried().faultsInjected;
        const AutomaticRun run = RunAutomatic(Path());
        EXPECT_EQ(run.exitCode, std::optional<DWORD>(kBackupIncomplete));
        ExpectTold(run.messageBox, L"The file \"" + Live(L"DockletsData.xml") + L"\" could not be copied: another "
                                   L"program holds it open");
        EXPECT_TRUE(run.dockStarted) << "the dock is started also after a failed backup";
    }
    EXPECT_FALSE(ExpectWholeRunOrNone(before, TreeWithBytes(Profiles()), SetOf("live")))
        << "a locked file cannot have been backed up";

    // Once the dock lets go of its file, the next run moves on whole.
    const AutomaticRun next = RunAutomatic(Path());
    EXPECT_EQ(next.exitCode, std::optional<DWORD>(0));
    EXPECT_EQ(next.messageBox, L"");
    EXPECT_TRUE(ExpectWholeRunOrNone(before, TreeWithBytes(Profiles()), SetOf("live")));
}

TEST_F(Faults, ReadOnlyLiveFileIsNotOverwrittenAndDoesNotSpoilLaterBackups) {
    SetReadOnly(Live(L"Settings.xml"), true);
    ManagerDriver& driver = Start();
    const Tree before = DockTree();
    ++Tried().faultsInjected;
    size_t from = driver.StatusLines().size();
    RestoreThroughWindow(driver, L"work", 2);
    EXPECT_EQ(driver.StatusLinesSince(from), (Lines{kKeptLine, L"* Restore of Settings.xml failed!"}));
    AllowedChanges allowed;
    Files restored = SetOf("work");
    restored.erase(L"Settings.xml");
    Allow(allowed, L"", restored);
    AllowKept(allowed, SetOf("live"));
    ExpectOldOrNew(before, DockTree(), allowed);

    // Backed up twice under one name: the copy of a read-only file must not
    // stand in the way of the next backup, nor of the delete.
    for (const char* tag : {"first", "second"}) {
        SetReadOnly(Live(L"Settings.xml"), false);
        folder_->WriteLiveFiles(tag);
        SetReadOnly(Live(L"Settings.xml"), true);
        from = driver.StatusLines().size();
        BackupThroughWindow(driver, L"ro");
        // "work", "ro" and the "before-switch" the restore kept.
        EXPECT_EQ(driver.StatusLinesSince(from), (Lines{L"* Backup \"ro\" succeeded.", L"* 3 Backups loaded."})) << tag;
        for (const auto& [file, bytes] : SetOf(tag))
            EXPECT_EQ(ReadFileBytes(Profiles() + L"ro\\" + file), bytes) << tag;
    }
    from = driver.StatusLines().size();
    DeleteThroughWindow(driver, L"ro");
    EXPECT_EQ(driver.StatusLinesSince(from), (Lines{L"* 1 profile deleted", L"* 2 Backups loaded."}));
    EXPECT_FALSE(FolderExists(Profiles() + L"ro"));
    SetReadOnly(Live(L"Settings.xml"), false);
}

TEST_F(Faults, ReadOnlyLiveFileIsBackedUpByEveryAutomaticRun) {
    WriteGenerations();
    for (const char* tag : {"run 1", "run 2"}) {
        SetReadOnly(Live(L"Settings.xml"), false);
        folder_->WriteLiveFiles(tag);
        SetReadOnly(Live(L"Settings.xml"), true);
        ++Tried().faultsInjected;
        const Tree before = TreeWithBytes(Profiles());
        EXPECT_EQ(RunAutomatic(Path()).exitCode, std::optional<DWORD>(0));
        EXPECT_TRUE(ExpectWholeRunOrNone(before, TreeWithBytes(Profiles()), SetOf(tag))) << tag;
    }
    SetReadOnly(Live(L"Settings.xml"), false);
}

TEST_F(Faults, ProfileLackingAFileRestoresTheRestAndSaysWhatFailed) {
    folder_->WriteProfile(L"partial", "partial");
    ::DeleteFileW((Profiles() + L"partial\\DockletsData.xml").c_str());
    ++Tried().faultsInjected;
    ManagerDriver& driver = Start();
    const Tree before = DockTree();
    const size_t from = driver.StatusLines().size();
    RestoreThroughWindow(driver, L"partial", 2);
    EXPECT_EQ(driver.StatusLinesSince(from), (Lines{kKeptLine, L"* Restore of DockletsData.xml failed!"}))
        << "no success line when a file could not be restored";
    AllowedChanges allowed;
    Files restored = SetOf("partial");
    restored.erase(L"DockletsData.xml");
    Allow(allowed, L"", restored);
    AllowKept(allowed, SetOf("live"));
    ExpectOldOrNew(before, DockTree(), allowed);
}

TEST_F(Faults, GenerationLackingAFileMovesOnAsItIs) {
    WriteGenerations();
    ::DeleteFileW((Profiles() + L"autobackup-2\\Settings.xml").c_str());
    ::DeleteFileW((Profiles() + L"autobackup-1\\DockItems.xml").c_str());
    ++Tried().faultsInjected;
    const Tree before = TreeWithBytes(Profiles());
    EXPECT_EQ(RunAutomatic(Path()).exitCode, std::optional<DWORD>(0));
    EXPECT_TRUE(ExpectWholeRunOrNone(before, TreeWithBytes(Profiles()), SetOf("live")));
}

enum class Gone { Renamed, Removed };

class ProfilesFolderGone : public Faults, public testing::WithParamInterface<Gone> {};

TEST_P(ProfilesFolderGone, WhileListedRestoreAndDeleteFailAndTouchNothing) {
    folder_->WriteProfile(L"alpha", "alpha");
    ManagerDriver& driver = Start();
    ASSERT_EQ(ManagerDriver::ListItems(driver.MainControl(TformManager::idListBox1)).size(), 2u);
    if (GetParam() == Gone::Renamed)
        ASSERT_TRUE(::MoveFileW((Path() + L"profiles").c_str(), (Path() + L"profiles-moved").c_str()));
    else
        RemoveTree(Path() + L"profiles");
    ++Tried().faultsInjected;
    const Tree before = DockTree();

    size_t from = driver.StatusLines().size();
    RestoreThroughWindow(driver, L"alpha", 2);
    // Nothing can be restored from a profile that is gone, so nothing is
    // kept either: each file has its red line, and the live files stay.
    EXPECT_EQ(driver.StatusLinesSince(from), (Lines{L"* Restore of DockItems.xml failed!",
                                               L"* Restore of DockletsData.xml failed!",
                                               L"* Restore of Settings.xml failed!"}));
    ExpectNoWindowButTheMain();
    from = driver.StatusLines().size();
    DeleteThroughWindow(driver, L"work");
    EXPECT_EQ(driver.StatusLinesSince(from), (Lines{L"* Could not delete profile!", L"* Could not find any Backups."}));
    ExpectNoWindowButTheMain();
    ExpectOldOrNew(before, DockTree());
}

INSTANTIATE_TEST_SUITE_P(Either, ProfilesFolderGone, testing::Values(Gone::Renamed, Gone::Removed),
                         [](const auto& info) { return info.param == Gone::Renamed ? "Renamed" : "Removed"; });

// The same program on a small disk that fills up on the way.
class FullDisk : public Faults {
protected:
    void SetUp() override {
        if (!disk_.Available() && disk_.Required()) GTEST_FAIL() << "full-disk faults not tried: " << disk_.WhyNot();
        if (!disk_.Available()) GTEST_SKIP() << "full-disk faults not tried: " << disk_.WhyNot();
        Prepare(disk_.NewDockFolder());
    }
    // Bigger than the room left, so its copy fails half-way.
    const std::string kBig = std::string(160 * 1024, 'n');
    const std::string kOld = std::string(64 * 1024, 'o');
    static constexpr ULONGLONG kLeave = 48 * 1024;
    SmallDisk disk_;
};

TEST_F(FullDisk, BackupAndRestoreLeaveNoFileHalfWritten) {
    WriteFileBytes(Live(L"DockItems.xml"), kBig);
    WriteFileBytes(Profiles() + L"work\\DockItems.xml", kOld);
    folder_->WriteProfile(L"big", "big");
    WriteFileBytes(Profiles() + L"big\\DockItems.xml", kBig + "big");
    ManagerDriver& driver = Start();
    Tree before = DockTree();

    ASSERT_TRUE(disk_.FillLeaving(kLeave, kBig.size()));
    ++Tried().faultsInjected;
    size_t from = driver.StatusLines().size();
    BackupThroughWindow(driver, L"work");
    Lines lines = driver.StatusLinesSince(from);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), L"* Backup of DockItems.xml failed!");
    EXPECT_FALSE(Contains(lines, L"* Backup \"work\" succeeded."));
    AllowedChanges allowed;
    Files small = SetOf("live");
    small.erase(L"DockItems.xml");
    Allow(allowed, L"profiles\\work\\", small);  // may have fitted
    ExpectOldOrNew(before, DockTree(), allowed);

    // Small live files, which the restore keeps first in the room left, so
    // that the restore itself runs out of it.
    folder_->WriteLiveFiles("live");
    before = DockTree();
    ASSERT_TRUE(disk_.FillLeaving(kLeave, kBig.size()));
    ++Tried().faultsInjected;
    from = driver.StatusLines().size();
    RestoreThroughWindow(driver, L"big", 2);
    lines = driver.StatusLinesSince(from);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], kKeptLine);
    EXPECT_EQ(lines[1], L"* Restore of DockItems.xml failed!");
    EXPECT_FALSE(Contains(lines, L"* Profile restored."));
    allowed = {};
    small = SetOf("big");
    small.erase(L"DockItems.xml");
    Allow(allowed, L"", small);
    AllowKept(allowed, SetOf("live"));
    ExpectOldOrNew(before, DockTree(), allowed);
}

TEST_F(FullDisk, AutomaticRunThatCannotWriteTheNewGenerationKeepsEveryOne) {
    WriteGenerations();
    WriteFileBytes(Live(L"DockItems.xml"), kBig);
    Files live = SetOf("live");
    live[L"DockItems.xml"] = kBig;
    const Tree before = TreeWithBytes(Profiles());
    ASSERT_TRUE(disk_.FillLeaving(kLeave, kBig.size()));
    ++Tried().faultsInjected;
    const AutomaticRun run = RunAutomatic(Path());
    EXPECT_EQ(run.exitCode, std::optional<DWORD>(kBackupIncomplete));
    ExpectTold(run.messageBox, L"The file \"" + Live(L"DockItems.xml") + L"\" could not be copied: the disk is full.");
    EXPECT_TRUE(run.dockStarted);
    EXPECT_FALSE(ExpectWholeRunOrNone(before, TreeWithBytes(Profiles()), live));
}

TEST_F(FullDisk, AutomaticRunThatCannotCopyAGenerationKeepsEveryOne) {
    // With autobackup-1 missing, autobackup-2 stays and autobackup-3 takes a
    // copy of it: the one step of the rotation that writes bytes.
    folder_->WriteProfile(L"autobackup-2", "generation 2");
    folder_->WriteProfile(L"autobackup-3", "generation 3");
    WriteFileBytes(Profiles() + L"autobackup-2\\DockItems.xml", kBig);
    const Tree before = TreeWithBytes(Profiles());
    ASSERT_TRUE(disk_.FillLeaving(kLeave, kBig.size()));
    ++Tried().faultsInjected;
    const AutomaticRun run = RunAutomatic(Path());
    EXPECT_EQ(run.exitCode, std::optional<DWORD>(kBackupIncomplete));
    ExpectTold(run.messageBox,
               L"The folder \"" + Profiles() + L"autobackup-2\" could not be copied: the disk is full.");
    EXPECT_FALSE(ExpectWholeRunOrNone(before, TreeWithBytes(Profiles()), SetOf("live")));
}
}  // namespace
