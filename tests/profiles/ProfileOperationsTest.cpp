// Backup, restore and delete against real files in a fresh dock folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "LockedFile.h"
#include "common/Text.h"
#include "profiles/ProfileOperations.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"

namespace {
using Lines = std::vector<StatusLine>;

std::string Utf8Name(std::wstring_view file) { return Utf8FromWide(file); }

std::wstring Saved(const TempDockFolder& folder, const std::wstring& name, std::wstring_view file) {
    return folder.Dock().SavedFile(name, file);
}
std::wstring Live(const TempDockFolder& folder, std::wstring_view file) { return folder.Dock().LiveFile(file); }

// Every file of the profile holds what the live file of tag held.
void ExpectProfileHolds(const TempDockFolder& folder, const std::wstring& name, const std::string& tag) {
    for (auto file : kProfileFileSet)
        EXPECT_EQ(ReadFileBytes(Saved(folder, name, file)), FileContent(tag, file)) << Utf8Name(file);
}

TEST(BackupProfile, NewProfileCreatesFoldersAndCopiesTheThreeFiles) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    RecordingStatus status;
    BackupProfile(folder.Dock(), L"work", status);
    EXPECT_EQ(status.lines, Lines{Success(L"Backup \"work\" succeeded.")});
    ExpectProfileHolds(folder, L"work", "live");
    EXPECT_EQ(TreeListing(folder.Path() + L"profiles"),
              (std::vector<std::wstring>{L"work\\", L"work\\DockItems.xml", L"work\\DockletsData.xml",
                                         L"work\\Settings.xml"}));
}

TEST(BackupProfile, ExistingProfileIsOverwrittenAndItsOtherFilesStay) {
    TempDockFolder folder;
    folder.WriteProfile(L"work", "old");
    WriteFileBytes(Saved(folder, L"work", L"notes.txt"), "mine");
    folder.WriteLiveFiles("new");
    RecordingStatus status;
    BackupProfile(folder.Dock(), L"work", status);
    EXPECT_EQ(status.lines, Lines{Success(L"Backup \"work\" succeeded.")});
    ExpectProfileHolds(folder, L"work", "new");
    EXPECT_EQ(ReadFileBytes(Saved(folder, L"work", L"notes.txt")), "mine");
    EXPECT_EQ(TreeListing(folder.Path() + L"profiles\\work").size(), 4u);
}

TEST(BackupProfile, MissingLiveFileIsOneRedLineAndTheOthersAreCopied) {
    TempDockFolder folder;
    folder.WriteProfile(L"work", "old");
    folder.WriteLiveFiles("new");
    ::DeleteFileW(Live(folder, L"DockletsData.xml").c_str());
    RecordingStatus status;
    BackupProfile(folder.Dock(), L"work", status);
    EXPECT_EQ(status.lines, Lines{Error(L"Backup of DockletsData.xml failed!")});
    EXPECT_EQ(ReadFileBytes(Saved(folder, L"work", L"DockItems.xml")), FileContent("new", L"DockItems.xml"));
    EXPECT_EQ(ReadFileBytes(Saved(folder, L"work", L"DockletsData.xml")), FileContent("old", L"DockletsData.xml"));
    EXPECT_EQ(ReadFileBytes(Saved(folder, L"work", L"Settings.xml")), FileContent("new", L"Settings.xml"));
    EXPECT_EQ(TreeListing(folder.Path() + L"profiles\\work").size(), 3u) << "no temporary file is left";
}

TEST(BackupProfile, LockedLiveFileLeavesTheSavedCopyAsItWas) {
    TempDockFolder folder;
    folder.WriteProfile(L"work", "old");
    folder.WriteLiveFiles("new");
    LockedFile lock(Live(folder, L"DockItems.xml"));
    RecordingStatus status;
    BackupProfile(folder.Dock(), L"work", status);
    EXPECT_EQ(status.lines, Lines{Error(L"Backup of DockItems.xml failed!")});
    EXPECT_EQ(ReadFileBytes(Saved(folder, L"work", L"DockItems.xml")), FileContent("old", L"DockItems.xml"));
    EXPECT_EQ(ReadFileBytes(Saved(folder, L"work", L"Settings.xml")), FileContent("new", L"Settings.xml"));
    EXPECT_EQ(TreeListing(folder.Path() + L"profiles\\work").size(), 3u) << "no temporary file is left";
}

TEST(BackupProfile, NoLiveFilesAtAllGivesThreeRedLinesInFileOrder) {
    TempDockFolder folder;
    RecordingStatus status;
    BackupProfile(folder.Dock(), L"empty", status);
    EXPECT_EQ(status.lines, (Lines{Error(L"Backup of DockItems.xml failed!"),
                                   Error(L"Backup of DockletsData.xml failed!"),
                                   Error(L"Backup of Settings.xml failed!")}));
    EXPECT_TRUE(TreeListing(folder.Path() + L"profiles\\empty").empty());
}

TEST(BackupProfile, KeepsTheWorkingDirectory) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    wchar_t before[MAX_PATH], after[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, before);
    RecordingStatus status;
    BackupProfile(folder.Dock(), L"work", status);
    ::GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_STREQ(before, after);
}

struct ScopeCase {
    int index;
    std::vector<std::wstring_view> restored;
};

class RestoreScopes : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(RestoreScopes, CopyExactlyTheFilesOfTheScope) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    RecordingStatus status;
    EXPECT_TRUE(RestoreProfile(folder.Dock(), L"work", RestoreScopeOfIndex(GetParam().index), status));
    EXPECT_TRUE(status.lines.empty());
    for (auto file : kProfileFileSet) {
        const bool restored = std::find(GetParam().restored.begin(), GetParam().restored.end(), file) !=
                              GetParam().restored.end();
        EXPECT_EQ(ReadFileBytes(Live(folder, file)), FileContent(restored ? "saved" : "live", file)) << Utf8Name(file);
    }
    EXPECT_EQ(TreeListing(folder.Path()).size(), 3u + 1 + 4) << "three live files, the profile, no temporary file";
    ExpectProfileHolds(folder, L"work", "saved");
}

INSTANTIATE_TEST_SUITE_P(ByIndex, RestoreScopes,
                         ::testing::Values(ScopeCase{0, {L"Settings.xml"}},
                                           ScopeCase{1, {L"DockItems.xml", L"DockletsData.xml"}},
                                           ScopeCase{2, {L"DockItems.xml", L"DockletsData.xml", L"Settings.xml"}}));

TEST(RestoreScopeOfIndex, MapsTheOptionsIndex) {
    EXPECT_EQ(RestoreScopeOfIndex(0), (RestoreScope{true, false}));
    EXPECT_EQ(RestoreScopeOfIndex(1), (RestoreScope{false, true}));
    EXPECT_EQ(RestoreScopeOfIndex(2), (RestoreScope{true, true}));
}

TEST(RestoreProfile, ProfileLackingAFileReportsItAndIsNoSuccess) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    ::DeleteFileW(Saved(folder, L"work", L"DockletsData.xml").c_str());
    RecordingStatus status;
    EXPECT_FALSE(RestoreProfile(folder.Dock(), L"work", RestoreScopeOfIndex(2), status));
    EXPECT_EQ(status.lines, Lines{Error(L"Restore of DockletsData.xml failed!")});
    EXPECT_EQ(ReadFileBytes(Live(folder, L"DockItems.xml")), FileContent("saved", L"DockItems.xml"));
    EXPECT_EQ(ReadFileBytes(Live(folder, L"DockletsData.xml")), FileContent("live", L"DockletsData.xml"));
    EXPECT_EQ(ReadFileBytes(Live(folder, L"Settings.xml")), FileContent("saved", L"Settings.xml"));
}

TEST(RestoreProfile, AFileOutsideTheScopeMissingDoesNotMatter) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    ::DeleteFileW(Saved(folder, L"work", L"DockItems.xml").c_str());
    RecordingStatus status;
    EXPECT_TRUE(RestoreProfile(folder.Dock(), L"work", RestoreScopeOfIndex(0), status));
    EXPECT_TRUE(status.lines.empty());
}

TEST(RestoreProfile, ReadOnlyLiveFileStaysAsItWasAndTheRestGoesOn) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    const std::wstring settings = Live(folder, L"Settings.xml");
    ASSERT_TRUE(::SetFileAttributesW(settings.c_str(), FILE_ATTRIBUTE_READONLY));
    RecordingStatus status;
    EXPECT_FALSE(RestoreProfile(folder.Dock(), L"work", RestoreScopeOfIndex(2), status));
    EXPECT_EQ(status.lines, Lines{Error(L"Restore of Settings.xml failed!")});
    EXPECT_EQ(ReadFileBytes(settings), FileContent("live", L"Settings.xml"));
    EXPECT_EQ(ReadFileBytes(Live(folder, L"DockItems.xml")), FileContent("saved", L"DockItems.xml"));
    EXPECT_EQ(TreeListing(folder.Path()).size(), 3u + 1 + 4) << "no temporary file is left";
}

TEST(DeleteProfile, RemovesTheProfileWithEverythingInIt) {
    TempDockFolder folder;
    folder.WriteProfile(L"work", "saved");
    folder.WriteProfile(L"other", "saved");
    MakeFolder(folder.Path() + L"profiles\\work\\inner");
    WriteFileBytes(folder.Path() + L"profiles\\work\\inner\\x", "x");
    RecordingStatus status;
    DeleteProfile(folder.Dock(), L"work", status);
    EXPECT_EQ(status.lines, Lines{Success(L"1 profile deleted")});
    EXPECT_FALSE(FolderExists(folder.Path() + L"profiles\\work"));
    EXPECT_EQ(TreeListing(folder.Path() + L"profiles").size(), 4u) << "the other profile stays";
}

TEST(DeleteProfile, VanishedFolderIsAFailureWithoutADialog) {
    TempDockFolder folder;
    MakeFolder(folder.Path() + L"profiles");
    RecordingStatus status;
    DeleteProfile(folder.Dock(), L"gone", status);
    EXPECT_EQ(status.lines, Lines{Error(L"Could not delete profile!")});
    EXPECT_FALSE(DeleteFolder(folder.Path() + L"profiles\\gone"));
}

// A sink whose writers fail the way a full status pane does.
class ThrowingStatus : public RecordingStatus {
public:
    void StatusSuccess(std::wstring_view m) override {
        RecordingStatus::StatusSuccess(m);
        throw std::runtime_error("RichEdit line insertion error");
    }
    void StatusError(std::wstring_view m) override {
        RecordingStatus::StatusError(m);
        if (m.starts_with(L"Restore of")) throw std::runtime_error("RichEdit line insertion error");
    }
};

TEST(RunTimeErrors, BackupShowsTheBoxThenTheRedLine) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    ThrowingStatus status;
    BackupProfile(folder.Dock(), L"work", status);
    EXPECT_EQ(status.lines, (Lines{Success(L"Backup \"work\" succeeded."),
                                   Message(L"Error occured: RichEdit line insertion error"), Error(L"Backup failed!")}));
}

TEST(RunTimeErrors, RestoreShowsTheBoxThenTheRedLineAndIsNoSuccess) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    ::DeleteFileW(Saved(folder, L"work", L"DockItems.xml").c_str());
    ThrowingStatus status;
    EXPECT_FALSE(RestoreProfile(folder.Dock(), L"work", RestoreScopeOfIndex(2), status));
    EXPECT_EQ(status.lines, (Lines{Error(L"Restore of DockItems.xml failed!"),
                                   Message(L"Error occured: RichEdit line insertion error"), Error(L"Restore failed!")}));
    EXPECT_EQ(ReadFileBytes(Live(folder, L"Settings.xml")), FileContent("live", L"Settings.xml"))
        << "the restore stopped where the error came";
}

TEST(RunTimeErrors, DeleteWritesTheRedLineThenShowsTheBox) {
    TempDockFolder folder;
    folder.WriteProfile(L"work", "saved");
    ThrowingStatus status;
    DeleteProfile(folder.Dock(), L"work", status);
    EXPECT_EQ(status.lines, (Lines{Success(L"1 profile deleted"), Error(L"Could not delete profile!"),
                                   Message(L"Error occured: RichEdit line insertion error")}));
}

struct NameCase {
    std::wstring name;
    bool valid;
};

// Names pasted past the dialog's key filter.
const NameCase kNames[] = {
    {L"work", true}, {L"Work-2", true}, {L"my work set", true}, {L"\u00E9t\u00E9", true}, {L"a.b", true},
    {L"console", true}, {L"COM10", true}, {L"LPTX", true}, {L"autobackup-1", true}, {L"nul-set", true},
    {L"", false}, {L".", false}, {L"..", false}, {L"..\\..\\victim", false}, {L"..\\..\\victimfolder", false}, {L"../victim", false},
    {L"a\\b", false}, {L"a/b", false}, {L"C:victim", false}, {L"C:\\victim", false}, {L"*", false},
    {L"a?", false}, {L"a<b", false}, {L"a>b", false}, {L"a|b", false}, {L"a\"b", false}, {L"tab\tname", false},
    {std::wstring(L"nul\0x", 5), false}, {L"bell\x07", false}, {L"trailing ", false}, {L"trailing.", false},
    {L"CON", false}, {L"con", false}, {L"Prn", false}, {L"aux", false}, {L"NUL", false}, {L"com1", false},
    {L"COM9", false}, {L"lpt1", false}, {L"LPT9", false}, {L"con.txt", false}, {L"NUL.tar.gz", false},
    {L"aux .x", false}, {L"com\u00B9", false}, {L"CONIN$", false}, {L"~autobackup-new", false},
    {L"~AutoBackup-Old", false}, {L"~autobackup-copy", false}, {std::wstring(300, L'x'), false},
};

class ProfileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProfileNames, AreCheckedWhereTheyAreUsed) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    EXPECT_EQ(IsValidProfileName(folder.Dock(), GetParam().name), GetParam().valid);
    if (GetParam().valid) return;

    // A refused name creates nothing and removes nothing, also outside.
    const std::wstring parent = folder.Path() + L"..\\";
    WriteFileBytes(parent + L"victim", "keep");
    MakeFolder(parent + L"victimfolder");
    folder.WriteProfile(L"kept", "saved");
    const auto treeBefore = TreeListing(parent);
    RecordingStatus status;
    BackupProfile(folder.Dock(), GetParam().name, status);
    EXPECT_EQ(status.lines, Lines{Error(L"Invalid profile name! No Backups done.")});
    status.lines.clear();
    DeleteProfile(folder.Dock(), GetParam().name, status);
    EXPECT_EQ(status.lines, Lines{Error(L"Could not delete profile!")});
    EXPECT_EQ(TreeListing(parent), treeBefore);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileNames, ::testing::ValuesIn(kNames));

TEST(ProfileNamesLength, TheLongestAcceptedNameStillBacksUp) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    const DockFolder dock = folder.Dock();
    std::wstring name = L"n";
    while (IsValidProfileName(dock, name + L"n")) name += L"n";
    ASSERT_LT(name.size(), 255u);
    RecordingStatus status;
    BackupProfile(dock, name, status);
    EXPECT_EQ(status.lines, Lines{Success(L"Backup \"" + name + L"\" succeeded.")});
    ExpectProfileHolds(folder, name, "live");
    DeleteProfile(dock, name, status);
    EXPECT_FALSE(FolderExists(dock.Profile(name)));
}
}  // namespace
