// What a crash can leave behind, and how the program clears it: the
// temporary copies of a cut-off copy, and the hidden folder of a cut-off
// backup. Only what is ours goes; what another copy of the program is still
// writing stays.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "common/Text.h"
#include "dock/DockDetection.h"
#include "profiles/Disk.h"
#include "profiles/ProfileName.h"
#include "profiles/ProfileBackup.h"
#include "profiles/ProfileOperations.h"
#include "support/LockedFile.h"
#include "support/Processes.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"

namespace {
using Lines = std::vector<StatusLine>;

struct LeftoverCase {
    std::wstring name;
    bool ours;
};

// Ours: one of the dock's three file names, ".~", eight hex digits as we
// write them, ".partial". Nothing else, however close.
const LeftoverCase kLeftovers[] = {
    {L"DockItems.xml.~4C48F1D9.partial", true},    {L"DockletsData.xml.~00000000.partial", true},
    {L"Settings.xml.~ABCDEF01.partial", true},     {L"Settings.xml.~4C48F1D.partial", false},
    {L"Settings.xml.~4C48F1D90.partial", false},   {L"Settings.xml.~4c48f1d9.partial", false},
    {L"Settings.xml.~4C48G1D9.partial", false},    {L"Settings.xml.4C48F1D9.partial", false},
    {L"Settings.xml.~4C48F1D9.part", false},       {L"notes.txt.~4C48F1D9.partial", false},
    {L"settings.xml.~4C48F1D9.partial", false},    {L"Settings.xml", false},
    {L"DockItems.xml.~4C48F1D9.partial.bak", false},
};

TEST(Leftovers, StartRemovesOurTemporaryCopiesFromTheDockFolderAndNothingElse) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    for (const LeftoverCase& leftover : kLeftovers)
        if (leftover.name != L"Settings.xml") WriteFileBytes(folder.Path() + leftover.name, "leftover");
    // A temporary folder is no temporary copy.
    MakeFolder(folder.Path() + L"DockItems.xml.~11111111.partial");

    RemoveLeftoverCopies(folder.Dock());
    for (const LeftoverCase& leftover : kLeftovers)
        EXPECT_EQ(FileExists(folder.Path() + leftover.name), !leftover.ours) << Utf8FromWide(leftover.name);
    EXPECT_TRUE(FolderExists(folder.Path() + L"DockItems.xml.~11111111.partial"));
    for (auto file : kProfileFileSet) EXPECT_EQ(ReadFileBytes(folder.Dock().LiveFile(file)), FileContent("live", file));
}

TEST(Leftovers, ACopyStillBeingWrittenStays) {
    TempDockFolder folder;
    const std::wstring writing = folder.Path() + L"Settings.xml.~12345678.partial";
    WriteFileBytes(writing, "half");
    LockedFile held(writing);
    RemoveLeftoverCopies(folder.Dock());
    EXPECT_TRUE(FileExists(writing));
}

TEST(Leftovers, BackupOverAProfileRemovesItsTemporaryCopiesFirst) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "old");
    const std::wstring profile = folder.Dock().Profile(L"work") + L"\\";
    WriteFileBytes(profile + L"DockItems.xml.~4C48F1D9.partial", "half");
    WriteFileBytes(profile + L"notes.txt", "mine");
    RecordingStatus status;
    BackupProfile(folder.Dock(), L"work", status);
    EXPECT_EQ(status.lines, Lines{Success(L"Backup \"work\" succeeded.")});
    EXPECT_EQ(TreeListing(profile),
              (std::vector<std::wstring>{L"DockItems.xml", L"DockletsData.xml", L"Settings.xml", L"notes.txt"}));
}

// The id of a process that has ended, or nothing when the system gave it
// out again at once.
std::optional<DWORD> IdOfAnEndedProcess() {
    DWORD id;
    {
        ChildProcess ended(OutputFolder() + L"lock_holder.exe", L"", L"", false);
        id = ended.Id();
        EXPECT_TRUE(ended.WaitForExit(std::chrono::seconds(10)).has_value());
    }
    if (ProcessRunning(id)) return std::nullopt;
    return id;
}

TEST(Leftovers, BackupRemovesTheFoldersOfCutOffBackupsButNotOneBeingFilled) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    const std::optional<DWORD> ended = IdOfAnEndedProcess();
    ASSERT_TRUE(ended.has_value()) << "the system gave the id out again";
    // Another copy of the program at work: a process that runs.
    WriteFileBytes(folder.Path() + L"held", "");
    ChildProcess running(OutputFolder() + L"lock_holder.exe", L"\"" + folder.Path() + L"held\"", L"", false);

    const std::wstring cutOff = folder.Dock().Profile(BackupFolderName(*ended));
    const std::wstring ownIdAgain = folder.Dock().Profile(BackupFolderName(::GetCurrentProcessId()));
    const std::wstring beingFilled = folder.Dock().Profile(BackupFolderName(running.Id()));
    for (const std::wstring& leftover : {cutOff, ownIdAgain, beingFilled}) {
        MakeFolder(leftover);
        WriteFileBytes(leftover + L"\\DockItems.xml", "half a backup");
        ASSERT_TRUE(::SetFileAttributesW(leftover.c_str(), FILE_ATTRIBUTE_HIDDEN));
    }
    // The new backup fills the folder of our own id too: what the earlier
    // process left there must be gone first, or it goes into the profile.
    WriteFileBytes(ownIdAgain + L"\\left.txt", "not ours");
    RecordingStatus status;
    BackupProfile(folder.Dock(), L"work", status);
    EXPECT_EQ(status.lines, Lines{Success(L"Backup \"work\" succeeded.")});
    EXPECT_FALSE(FolderExists(cutOff));
    EXPECT_FALSE(FolderExists(ownIdAgain));
    EXPECT_EQ(TreeListing(folder.Dock().Profile(L"work")),
              (std::vector<std::wstring>{L"DockItems.xml", L"DockletsData.xml", L"Settings.xml"}))
        << "a process of that id filled the folder before us";
    for (auto file : kProfileFileSet)
        EXPECT_EQ(ReadFileBytes(folder.Dock().SavedFile(L"work", file)), FileContent("live", file));
    EXPECT_TRUE(FolderExists(beingFilled));
    EXPECT_EQ(ReadFileBytes(beingFilled + L"\\DockItems.xml"), "half a backup");
}

TEST(Leftovers, ANewProfileIsShownOnlyWithItsNameAndNothingElseStays) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    RecordingStatus status;
    BackupProfile(folder.Dock(), L"fresh", status);
    EXPECT_EQ(TreeListing(folder.Dock().Profiles()),
              (std::vector<std::wstring>{L"fresh\\", L"fresh\\DockItems.xml", L"fresh\\DockletsData.xml",
                                         L"fresh\\Settings.xml"}));
    EXPECT_EQ(::GetFileAttributesW(folder.Dock().Profile(L"fresh").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u)
        << "the new profile is left hidden";
}

struct WorkingNameCase {
    std::wstring name;
    bool ours;
};

const WorkingNameCase kWorkingNames[] = {
    {L"~autobackup-new", true}, {L"~AUTOBACKUP-OLD", true}, {L"~autobackup-copy", true},
    {L"~backup-new-1", true},   {L"~Backup-New-4294967295", true},
    {L"~backup-new-", false},   {L"~backup-new-12x", false}, {L"~backup-new-4294967296", false},
    {L"~backup-new-12345678901", false}, {L"backup-new-12", false}, {L"~autobackup-older", false},
    {L"autobackup-1", false},
    {L"~before-switch-new", true}, {L"~Before-Switch-Old", true}, {L"~before-switch", false}, {L"before-switch", false},
    // The name a change of case goes by in between.
    {L"Work.~00000020.partial", true}, {L"work.~ABCDEF01.partial", true}, {L"Work.~0000002.partial", false},
    {L"Work.~abcdef01.partial", false}, {L"Work.~00000020.part", false},
};

TEST(WorkingFolderNames, AreOursExactly) {
    for (const WorkingNameCase& c : kWorkingNames) {
        EXPECT_EQ(IsWorkingFolderName(c.name), c.ours) << Utf8FromWide(c.name);
        EXPECT_EQ(IsValidProfileName(DockFolder(L"C:\\d\\"), c.name), !c.ours) << Utf8FromWide(c.name);
    }
    EXPECT_EQ(BackupFolderOwner(BackupFolderName(4242)), std::optional<unsigned long>(4242));
}
}  // namespace
