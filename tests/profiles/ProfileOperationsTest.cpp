// Backup, restore and delete against real files in a fresh dock folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "support/CaseNames.h"
#include "support/LockedFile.h"
#include "common/Text.h"
#include "profiles/Disk.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileName.h"
#include "profiles/ProfileBackup.h"
#include "profiles/ProfileOperations.h"
#include "profiles/ProfileRename.h"
#include "support/QuickGiveUp.h"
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

// One file of a copy cannot be copied; the others go on. Backup copies the
// live files into a profile, restore a profile's files over the live ones.
enum class Operation { Backup, Restore };
enum class Fault { SourceMissing, SourceLocked, DestinationReadOnly };

struct FaultCase {
    const char* what;
    Operation operation;
    Fault fault;
    std::wstring_view file;
};

const FaultCase kFaults[] = {
    {"backup of a missing live file", Operation::Backup, Fault::SourceMissing, L"DockletsData.xml"},
    {"restore of a file the profile lacks", Operation::Restore, Fault::SourceMissing, L"DockletsData.xml"},
    {"restore of a saved file held open", Operation::Restore, Fault::SourceLocked, L"Settings.xml"},
    {"restore over a read-only live file", Operation::Restore, Fault::DestinationReadOnly, L"Settings.xml"},
};

class FileFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FileFaults, OneRedLineTheFileStaysAsItWasAndTheOthersAreCopied) {
    const FaultCase& c = GetParam();
    TempDockFolder folder;
    const bool backup = c.operation == Operation::Backup;
    // The copy takes the files tagged "new" over those tagged "old".
    folder.WriteLiveFiles(backup ? "new" : "old");
    folder.WriteProfile(L"work", backup ? "old" : "new");
    auto source = [&](std::wstring_view file) { return backup ? Live(folder, file) : Saved(folder, L"work", file); };
    auto destination = [&](std::wstring_view file) { return backup ? Saved(folder, L"work", file) : Live(folder, file); };
    const auto treeBefore = TreeListing(folder.Path());

    std::unique_ptr<LockedFile> lock;
    switch (c.fault) {
    case Fault::SourceMissing: ASSERT_TRUE(::DeleteFileW(source(c.file).c_str())); break;
    case Fault::SourceLocked: lock = std::make_unique<LockedFile>(source(c.file)); break;
    case Fault::DestinationReadOnly:
        ASSERT_TRUE(::SetFileAttributesW(destination(c.file).c_str(), FILE_ATTRIBUTE_READONLY));
        break;
    }
    RecordingStatus status;
    const QuickGiveUp quickly;
    if (backup)
        BackupProfile(folder.Dock(), L"work", status);
    else
        EXPECT_FALSE(RestoreProfile(folder.Dock(), L"work", RestoreScopeOfIndex(2), status)) << "no success";
    lock.reset();

    EXPECT_EQ(status.lines, Lines{Error((backup ? L"Backup of " : L"Restore of ") + std::wstring(c.file) + L" failed!")});
    for (auto file : kProfileFileSet)
        EXPECT_EQ(ReadFileBytes(destination(file)), FileContent(file == c.file ? "old" : "new", file))
            << Utf8Name(file);
    auto treeAfter = TreeListing(folder.Path());
    if (c.fault == Fault::SourceMissing) treeAfter.push_back(backup ? std::wstring(c.file) : L"profiles\\work\\" + std::wstring(c.file));
    std::sort(treeAfter.begin(), treeAfter.end());
    EXPECT_EQ(treeAfter, treeBefore) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Table, FileFaults, ::testing::ValuesIn(kFaults), NamedByWhat());

// A backup never leaves a profile with files of two configurations: a live
// file that is there but cannot be read, or a saved file the user made
// read-only, changes nothing of the profile, byte for byte, nor makes a new
// one; the red lines name the file and why, and say so.
struct BackupRefusalCase {
    const char* what;
    const wchar_t* name;  // "work" exists, "new" does not
    Fault fault;
    std::wstring_view file;
    Lines lines;  // "{dock}" stands for the dock folder
};

const std::wstring kDockHolds = L"another program holds it open (a virus scanner or a sync client, say).";

const BackupRefusalCase kBackupRefusals[] = {
    {"over a profile, a live file the dock holds", L"work", Fault::SourceLocked, L"DockItems.xml",
     {Error(L"Backup of DockItems.xml failed!"), Error(L"The file \"{dock}DockItems.xml\" could not be copied: " + kDockHolds),
      Error(L"The profile \"work\" was not changed.")}},
    {"over a profile, a saved file made read-only", L"work", Fault::DestinationReadOnly, L"Settings.xml",
     {Error(L"Backup of Settings.xml failed!"), Error(L"The file \"{dock}profiles\\work\\Settings.xml\" is read-only."),
      Error(L"The profile \"work\" was not changed.")}},
    {"under a new name, a live file the dock holds", L"new", Fault::SourceLocked, L"Settings.xml",
     {Error(L"Backup of Settings.xml failed!"), Error(L"The file \"{dock}Settings.xml\" could not be copied: " + kDockHolds),
      Error(L"The profile \"new\" was not made.")}},
};

class BackupRefusals : public ::testing::TestWithParam<BackupRefusalCase> {};

TEST_P(BackupRefusals, LeaveTheProfileAsItWasAndSaySo) {
    const BackupRefusalCase& c = GetParam();
    TempDockFolder folder;
    folder.WriteLiveFiles("new");
    folder.WriteProfile(L"work", "old");
    WriteFileBytes(Saved(folder, L"work", L"notes.txt"), "mine");
    const Tree before = TreeWithBytes(folder.Path());
    std::unique_ptr<LockedFile> lock;
    if (c.fault == Fault::SourceLocked) lock = std::make_unique<LockedFile>(Live(folder, c.file));
    if (c.fault == Fault::DestinationReadOnly)
        ASSERT_TRUE(::SetFileAttributesW(Saved(folder, L"work", c.file).c_str(), FILE_ATTRIBUTE_READONLY));
    RecordingStatus status;
    {
        const QuickGiveUp quickly;
        BackupProfile(folder.Dock(), c.name, status);
    }
    lock.reset();

    Lines expected = c.lines;
    for (StatusLine& line : expected)
        for (std::size_t at; (at = line.text.find(L"{dock}")) != std::wstring::npos;)
            line.text.replace(at, 6, folder.Path());
    EXPECT_EQ(status.lines, expected);
    EXPECT_EQ(TreeWithBytes(folder.Path()), before) << "a profile changed, or something of ours is left";
    EXPECT_EQ(ListedProfiles(folder.Dock()), std::vector<std::wstring>{L"work"});
}

INSTANTIATE_TEST_SUITE_P(Table, BackupRefusals, ::testing::ValuesIn(kBackupRefusals), NamedByWhat());

// The profile is listed with what it holds, here nothing; each file it
// lacks has its red line.
TEST(BackupProfile, NoLiveFilesAtAllGivesThreeRedLinesInFileOrderAndAnEmptyProfile) {
    TempDockFolder folder;
    RecordingStatus status;
    BackupProfile(folder.Dock(), L"empty", status);
    EXPECT_EQ(status.lines, (Lines{Error(L"Backup of DockItems.xml failed!"),
                                   Error(L"Backup of DockletsData.xml failed!"),
                                   Error(L"Backup of Settings.xml failed!")}));
    EXPECT_EQ(TreeListing(folder.Dock().Profiles()), std::vector<std::wstring>{L"empty\\"});
    EXPECT_EQ(ListedProfiles(folder.Dock()), std::vector<std::wstring>{L"empty"});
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

TEST(RestoreProfile, AFileOutsideTheScopeMissingDoesNotMatter) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    ::DeleteFileW(Saved(folder, L"work", L"DockItems.xml").c_str());
    RecordingStatus status;
    EXPECT_TRUE(RestoreProfile(folder.Dock(), L"work", RestoreScopeOfIndex(0), status));
    EXPECT_TRUE(status.lines.empty());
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
    // By the shell, and by the literal paths that a device's name needs.
    for (const wchar_t* name : {L"gone", L"aux"}) {
        RecordingStatus status;
        DeleteProfile(folder.Dock(), name, status);
        EXPECT_EQ(status.lines, Lines{Error(L"Could not delete profile!")}) << Utf8Name(name);
    }
    EXPECT_FALSE(RecycleFolder(folder.Path() + L"profiles\\gone"));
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

// What a name may do: be a new backup's name (and so a profile's), only be
// the name of a folder that exists already (the list shows it, so delete
// must reach it), or neither.
enum class NameUse { Backup, ExistingOnly, Refused };

struct NameCase {
    std::wstring name;
    NameUse use;
};

void PrintTo(const NameCase& name, std::ostream* os) { *os << ::testing::PrintToString(name.name); }

// A name that fits in a folder name but leaves no room below it for a
// backup's paths.
const std::wstring kTooLongForABackup(250, L'x');

// Names pasted past the dialog's key filter, or made outside the program.
const NameCase kNames[] = {
    {L"work", NameUse::Backup}, {L"Work-2", NameUse::Backup}, {L"my work set", NameUse::Backup},
    {L"\u00E9t\u00E9", NameUse::Backup}, {L"a.b", NameUse::Backup}, {L"console", NameUse::Backup},
    {L"COM10", NameUse::Backup}, {L"LPTX", NameUse::Backup}, {L"autobackup-1", NameUse::Backup},
    {L"nul-set", NameUse::Backup},
    {L"trailing ", NameUse::ExistingOnly}, {L"trailing.", NameUse::ExistingOnly}, {L"del\x7F", NameUse::ExistingOnly},
    {L"CON", NameUse::ExistingOnly}, {L"con", NameUse::ExistingOnly}, {L"Prn", NameUse::ExistingOnly},
    {L"aux", NameUse::ExistingOnly}, {L"NUL", NameUse::ExistingOnly}, {L"com1", NameUse::ExistingOnly},
    {L"COM9", NameUse::ExistingOnly}, {L"lpt1", NameUse::ExistingOnly}, {L"LPT9", NameUse::ExistingOnly},
    {L"con.txt", NameUse::ExistingOnly}, {L"NUL.tar.gz", NameUse::ExistingOnly}, {L"aux .x", NameUse::ExistingOnly},
    {L"com\u00B9", NameUse::ExistingOnly}, {L"CONIN$", NameUse::ExistingOnly},
    {L"~autobackup-new", NameUse::ExistingOnly}, {L"~AutoBackup-Old", NameUse::ExistingOnly},
    {L"~autobackup-copy", NameUse::ExistingOnly}, {L"~Backup-Old", NameUse::ExistingOnly},
    {kTooLongForABackup, NameUse::ExistingOnly},
    {L"", NameUse::Refused}, {L".", NameUse::Refused}, {L"..", NameUse::Refused},
    {L"..\\..\\victim", NameUse::Refused}, {L"..\\..\\victimfolder", NameUse::Refused},
    {L"../victim", NameUse::Refused}, {L"a\\b", NameUse::Refused}, {L"a/b", NameUse::Refused},
    {L"C:victim", NameUse::Refused}, {L"C:\\victim", NameUse::Refused}, {L"kept:stream", NameUse::Refused},
    {L"*", NameUse::Refused}, {L"k*", NameUse::Refused}, {L"kep?", NameUse::Refused}, {L"a<b", NameUse::Refused},
    {L"a>b", NameUse::Refused}, {L"a|b", NameUse::Refused}, {L"a\"b", NameUse::Refused},
    {L"tab\tname", NameUse::Refused}, {std::wstring(L"kept\0x", 6), NameUse::Refused}, {L"bell\x07", NameUse::Refused},
    {std::wstring(300, L'x'), NameUse::Refused},
};

class NameTest : public ::testing::TestWithParam<NameCase> {
protected:
    void SetUp() override {
        folder_.WriteLiveFiles("live");
        // What a wrong name could reach: a file and a folder beside the dock
        // folder, and another profile.
        WriteFileBytes(Parent() + L"victim", "keep");
        MakeFolder(Parent() + L"victimfolder");
        folder_.WriteProfile(L"kept", "saved");
    }
    std::wstring Parent() const { return folder_.Path() + L"..\\"; }
    // The profile folder made the way another program could make it: by its
    // literal path, which Windows takes as it stands.
    std::wstring LiteralProfile() const { return L"\\\\?\\" + folder_.Path() + L"profiles\\" + GetParam().name; }

    TempDockFolder folder_;
};

class ProfileNames : public NameTest {};

TEST_P(ProfileNames, AreCheckedWhereTheyAreUsed) {
    const NameUse use = GetParam().use;
    EXPECT_EQ(IsValidProfileName(folder_.Dock(), GetParam().name), use == NameUse::Backup);
    EXPECT_EQ(IsProfileFolderName(GetParam().name), use != NameUse::Refused);
    if (use == NameUse::Backup) return;

    // A name that is no backup's creates nothing and removes nothing, and
    // no profile is renamed to it.
    const auto treeBefore = TreeListing(Parent());
    RecordingStatus status;
    BackupProfile(folder_.Dock(), GetParam().name, status);
    EXPECT_EQ(status.lines, Lines{Error(L"Invalid profile name! No Backups done.")});
    EXPECT_EQ(TreeListing(Parent()), treeBefore);
    status.lines.clear();
    EXPECT_EQ(RenameProfile(folder_.Dock(), L"kept", GetParam().name, {}, status), RenameResult::Refused);
    EXPECT_EQ(status.lines, Lines{Error(L"Invalid profile name! Nothing renamed.")});
    EXPECT_EQ(TreeListing(Parent()), treeBefore);
    if (use != NameUse::Refused) return;
    status.lines.clear();
    DeleteProfile(folder_.Dock(), GetParam().name, status);
    EXPECT_EQ(status.lines, Lines{Error(L"Could not delete profile!")});
    EXPECT_EQ(TreeListing(Parent()), treeBefore);
}

// A folder that the list shows is deleted whatever its name, and nothing
// else with it: not a device, not a folder of a similar name.
class ListedNames : public NameTest {};

TEST_P(ListedNames, AreDeletedWithEverythingInTheirFolder) {
    ASSERT_TRUE(::CreateDirectoryW(LiteralProfile().c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((LiteralProfile() + L"\\inner").c_str(), nullptr));
    WriteFileBytes(LiteralProfile() + L"\\inner\\note.txt", "mine");
    WriteFileBytes(LiteralProfile() + L"\\Settings.xml", "saved");
    ASSERT_TRUE(::SetFileAttributesW((LiteralProfile() + L"\\Settings.xml").c_str(), FILE_ATTRIBUTE_READONLY));
    const auto others = TreeListing(Parent() + L"victimfolder");
    RecordingStatus status;
    DeleteProfile(folder_.Dock(), GetParam().name, status);
    // The shell, which the Recycle Bin is reached through, cannot take a name
    // that Windows would change in a plain path, a device's, or one whose
    // paths are too long for it: such a profile goes for good, and the user
    // is told.
    Lines told{Success(L"1 profile deleted")};
    if (!IsValidProfileName(folder_.Dock(), GetParam().name))
        told.insert(told.begin(), Notice(L"The profile " + QuotedName(GetParam().name) +
                                         L" was deleted for good: the Recycle Bin cannot take a folder of that name."));
    EXPECT_EQ(status.lines, told);
    EXPECT_EQ(::GetFileAttributesW(LiteralProfile().c_str()), INVALID_FILE_ATTRIBUTES);
    ExpectProfileHolds(folder_, L"kept", "saved");
    EXPECT_EQ(ReadFileBytes(Parent() + L"victim"), "keep");
    EXPECT_EQ(TreeListing(folder_.Path() + L"profiles"),
              (std::vector<std::wstring>{L"kept\\", L"kept\\DockItems.xml", L"kept\\DockletsData.xml",
                                         L"kept\\Settings.xml"}));
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileNames, ::testing::ValuesIn(kNames));

std::vector<NameCase> NamesAFolderCanHave() {
    std::vector<NameCase> names;
    for (const NameCase& name : kNames)
        if (name.use != NameUse::Refused) names.push_back(name);
    return names;
}
INSTANTIATE_TEST_SUITE_P(Table, ListedNames, ::testing::ValuesIn(NamesAFolderCanHave()));

// A profile another tool made under a name that Windows changes in a plain
// path, beside the profile of the changed name: the restore copies the
// files of the profile the list shows, never its twin's.
struct TwinCase {
    const char* what;
    std::wstring listed;
    std::wstring plain;  // what Windows makes of the name in a plain path
};

const TwinCase kTwins[] = {
    {"a trailing dot", L"work.", L"work"},
    {"a trailing blank", L"work ", L"work"},
    {"trailing dots and blanks", L"work. .", L"work"},
};

class NamesWindowsWouldChange : public ::testing::TestWithParam<TwinCase> {};

TEST_P(NamesWindowsWouldChange, AreRestoredFromTheirOwnFolder) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(GetParam().plain, "twin");
    const std::wstring literal = L"\\\\?\\" + folder.Path() + L"profiles\\" + GetParam().listed;
    ASSERT_TRUE(::CreateDirectoryW(literal.c_str(), nullptr));
    for (auto file : kProfileFileSet) WriteFileBytes(literal + L"\\" + std::wstring(file), FileContent("listed", file));
    RecordingStatus status;
    EXPECT_TRUE(RestoreProfile(folder.Dock(), GetParam().listed, RestoreScopeOfIndex(2), status));
    EXPECT_EQ(status.lines, Lines{});
    EXPECT_EQ(folder.LiveTags(), (std::vector<std::string>{"listed", "listed", "listed"}));
    ExpectProfileHolds(folder, GetParam().plain, "twin");
}

INSTANTIATE_TEST_SUITE_P(Table, NamesWindowsWouldChange, ::testing::ValuesIn(kTwins), NamedByWhat());

TEST(ProfileNamesLength, TheLongestAcceptedNameStillBacksUp) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    const DockFolder dock = folder.Dock();
    std::wstring name = L"n";
    while (IsValidProfileName(dock, name + L"n")) name += L"n";
    ASSERT_LT(name.size(), 255u);
    ASSERT_GT(name.size(), kLongestShownName);
    RecordingStatus status;
    BackupProfile(dock, name, status);
    // The line names it by its first 60 characters.
    EXPECT_EQ(status.lines, Lines{Success(L"Backup \"" + name.substr(0, 60) + L"...\" succeeded.")});
    ExpectProfileHolds(folder, name, "live");
    DeleteProfile(dock, name, status);
    EXPECT_FALSE(FolderExists(dock.Profile(name)));
}
// A backup to a new name writes into its working folder first,
// "~backup-new-" and the process id, which is longer than a short name: in a
// dock folder so deep that the name's own paths fit but the working
// folder's do not, the name is refused before anything is made.
TEST(ProfileNamesLength, AShortNameIsRefusedWhereTheWorkingFolderWouldNotFit) {
    TempDockFolder folder;
    constexpr std::size_t kProfilesLength = 215;  // "...\profiles\": "ab" fits, "~backup-new-1" does not
    const std::wstring deep = folder.Path() + std::wstring(kProfilesLength - 10 - folder.Path().size(), L'd');
    MakeFolder(deep);
    const DockFolder dock(deep);
    ASSERT_EQ(dock.Profiles().size(), kProfilesLength);
    for (auto file : kProfileFileSet) WriteFileBytes(dock.LiveFile(file), FileContent("live", file));
    EXPECT_FALSE(IsValidProfileName(dock, L"ab"));
    const auto before = TreeListing(deep);
    RecordingStatus status;
    BackupProfile(dock, L"ab", status);
    EXPECT_EQ(status.lines, Lines{Error(L"Invalid profile name! No Backups done.")});
    EXPECT_EQ(TreeListing(deep), before) << "something was made";
}
}  // namespace
