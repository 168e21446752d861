// A dock under Program Files, laid out as Windows leaves it once it has
// redirected the dock's writes into the per-user copy of its folder: where
// the program reads and writes the dock's files and the profiles, and the
// rule that finds the per-user copy.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "common/FileNames.h"
#include "common/Text.h"
#include "profiles/AutoBackup.h"
#include "profiles/Disk.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileBackup.h"
#include "profiles/ProfileOperations.h"
#include "support/CaseNames.h"
#include "support/FakeDock.h"
#include "support/QuickGiveUp.h"
#include "support/RecordingListView.h"
#include "support/RecordingStatus.h"
#include "support/VirtualStoreScene.h"

namespace {
using Tags = std::vector<std::string>;  // in kProfileFileSet's order; "" for a missing file

// GetShortPathNameW returns 0 on failure, as for a path that does not exist, and the size it needs
// when the buffer is too small. Both come back as an empty string, so a caller that needs a short
// name has to check for that.
std::wstring ShortPath(const std::wstring& path) {
    wchar_t buffer[32768];
    const DWORD length = ::GetShortPathNameW(path.c_str(), buffer, 32768);
    return length > 0 && length < 32768 ? std::wstring(buffer, length) : std::wstring();
}

// Works on its own copy, taken by value. CharUpperBuffW changes exactly the number of characters
// it is given, in place, so the length stays the same.
std::wstring Upper(std::wstring text) {
    ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// An environment variable set for one test and put back afterwards.
class ChangedVariable {
public:
    // The old value has to be read before the new one is set. For a variable that was not set the
    // length is 0 and old_ stays without a value, which tells the destructor to remove the
    // variable again.
    ChangedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
        wchar_t buffer[32768];
        const DWORD length = ::GetEnvironmentVariableW(name, buffer, 32768);
        if (length > 0 && length < 32768) old_ = std::wstring(buffer, length);
        ::SetEnvironmentVariableW(name, value.c_str());
    }
    // A null value makes SetEnvironmentVariableW delete the variable, so one that did not exist
    // before the test does not linger as an empty one.
    ~ChangedVariable() { ::SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
    std::wstring Old() const { return old_.value_or(L""); }

private:
    // Only the pointer is kept, for use in the destructor, so the name's text must outlive the
    // object. The tests pass string literals.
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

// ---- The rule: which program folders have their files in a per-user copy.

enum class Root { ProgramFilesX86, ProgramFiles, Windows, ProgramData, LookAlike, DriveRoot };
// Long is the path as TempDockFolder gives it, Short its 8.3 form from ShortPath, OtherCase the
// whole path in capitals.
enum class Spelling { Long, Short, OtherCase };

// Each root ends in a backslash, since the dock's folder name is put straight after it, and begins
// with "C:\", the three characters the test cuts off to build the path below VirtualStore. A new
// enumerator needs its own case, or it falls through to the empty path.
std::wstring RootPath(Root root) {
    switch (root) {
    case Root::ProgramFilesX86: return L"C:\\Program Files (x86)\\";
    case Root::ProgramFiles: return L"C:\\Program Files\\";
    case Root::Windows: return L"C:\\windows\\";
    case Root::ProgramData: return L"C:\\ProgramData\\";
    case Root::LookAlike: return L"C:\\Program Files (x86) Extra\\";
    case Root::DriveRoot: return L"C:\\";
    }
    return {};
}

// One row of the rule: where the dock lies, how its path and one environment variable are spelt,
// and whether DockFolder should then find the per-user copy.
struct RuleCase {
    const char* what;
    Root root;
    bool copyMade;              // whether the per-user copy exists
    Spelling programSpelling;   // how the program folder is given
    const wchar_t* shortVariable;  // an environment variable respelt short, or null
    // True: PerUserCopy, Written and Profiles point into the copy. False: PerUserCopy is empty and
    // everything stays in the program folder.
    bool applies;
};

// The rows with applies false each lack one condition: the copy was not made, or the root is not a
// redirected one. The look-alike root "Program Files (x86) Extra" catches a comparison by bare
// prefix, once with the long name and once with the variable's short one.
const RuleCase kRuleCases[] = {
    {"Program Files x86 with a per-user copy", Root::ProgramFilesX86, true, Spelling::Long, nullptr, true},
    {"Program Files with a per-user copy", Root::ProgramFiles, true, Spelling::Long, nullptr, true},
    {"the Windows folder with a per-user copy", Root::Windows, true, Spelling::Long, nullptr, true},
    {"ProgramData with a per-user copy", Root::ProgramData, true, Spelling::Long, nullptr, true},
    {"Program Files x86 without a per-user copy", Root::ProgramFilesX86, false, Spelling::Long, nullptr, false},
    {"a folder whose name begins like Program Files", Root::LookAlike, true, Spelling::Long, nullptr, false},
    {"a folder outside the redirected ones", Root::DriveRoot, true, Spelling::Long, nullptr, false},
    {"the program folder in short names", Root::ProgramFilesX86, true, Spelling::Short, nullptr, true},
    {"the program folder in other case", Root::ProgramFilesX86, true, Spelling::OtherCase, nullptr, true},
    {"Program Files x86 named short in the environment", Root::ProgramFilesX86, true, Spelling::Long,
     L"ProgramFiles(x86)", true},
    {"the local application data named short", Root::ProgramFilesX86, true, Spelling::Short, L"LOCALAPPDATA", true},
    {"Program Files x86 named short, a folder beginning like it", Root::LookAlike, true, Spelling::Short,
     L"ProgramFiles(x86)", false},
};

class PerUserCopyRule : public testing::TestWithParam<RuleCase> {};

// Builds a dock folder below the row's root and, if asked, its copy below VirtualStore, then
// respells the path or the variable and asks a DockFolder made from that path. The inner block
// ends the lifetime of the folder and the respelt variable before the roots made here are removed.
TEST_P(PerUserCopyRule, FindsTheCopyOnlyForARedirectedFolderThatHasOne) {
    const RuleCase& c = GetParam();
    // CreateDirectoryW fails if the folder is already there, so madeRoot is true only when this
    // run created it. A folder that existed before is then left alone at the end.
    const bool madeRoot = c.root == Root::LookAlike && ::CreateDirectoryW(RootPath(c.root).c_str(), nullptr);
    // The prefix's own local application data folder has 8.3 names only;
    // one with a long name stands in for it.
    const bool ownLocalAppData = c.shortVariable && std::wstring_view(c.shortVariable) == L"LOCALAPPDATA";
    // The process id keeps test processes running at the same time out of each other's folder, and
    // the blanks give the name a short spelling that differs.
    const std::wstring localAppData = L"C:\\tpm-" + std::to_wstring(::GetCurrentProcessId()) + L" Local App Data";
    // Declared outside the inner block so that it outlives respelt. That one saved the long
    // replacement as its old value and puts it back first; then this one restores the machine's
    // own value. The other way round, the replacement would stay set.
    std::optional<ChangedVariable> movedLocalAppData;
    if (ownLocalAppData) {
        MakeFolder(localAppData);
        movedLocalAppData.emplace(L"LOCALAPPDATA", localAppData);
    }
    {
        // A name with blanks, so that its short spelling differs.
        TempDockFolder folder(L"Tessarine Dock", RootPath(c.root));
        // substr(3) drops the drive: "C:\Program Files\X\" is expected at
        // "...\VirtualStore\Program Files\X\". The trailing backslash is kept, and the paths built
        // from copy below rely on it.
        const std::wstring copy = VirtualStoreScene::LocalAppData() + L"\\VirtualStore\\" + folder.Path().substr(3);
        // The search starts at size - 2 to step over the trailing backslash, so it finds the one
        // before the last folder name: "...\VirtualStore\A\B\" gives "...\VirtualStore\A".
        const std::wstring copyParent = copy.substr(0, copy.rfind(L'\\', copy.size() - 2));
        if (c.copyMade) MakeFolder(copy);

        std::wstring program = folder.Path();
        if (c.programSpelling == Spelling::Short) {
            program = ShortPath(folder.Path());
            // Where the file system makes no short names, the call returns the long path, and the
            // case would pass without testing a short spelling.
            ASSERT_FALSE(SameFileName(program, folder.Path())) << "Wine gave no short name to test with";
        }
        if (c.programSpelling == Spelling::OtherCase) program = Upper(program);
        // Without a value for rows that respell nothing. Otherwise the variable goes back to its
        // old value when the inner block ends.
        std::optional<ChangedVariable> respelt;
        if (c.shortVariable) {
            wchar_t value[32768];
            ASSERT_GT(::GetEnvironmentVariableW(c.shortVariable, value, 32768), 0u);
            const std::wstring shortValue = ShortPath(value);
            // The same guard for the variable: an empty or unchanged short form would leave
            // nothing to test, so the case fails and says which value had no short name.
            ASSERT_FALSE(shortValue.empty() || SameFileName(shortValue, value))
                << "Wine gave no short name for " << Utf8FromWide(c.shortVariable) << ": " << Utf8FromWide(value)
                << " -> " << Utf8FromWide(shortValue);
            // Set only now, after copy and program have been worked out and before the DockFolder
            // is made, so the expected path does not depend on the respelling being tested.
            respelt.emplace(c.shortVariable, shortValue);
        }

        const DockFolder dock(program);
        if (c.applies) {
            // Compared as paths and not as strings, because a dock given in short names or
            // capitals may spell the same copy differently. The other branch can compare exactly:
            // there the result is the program path just as it was given.
            EXPECT_TRUE(SamePath(dock.PerUserCopy(), copy)) << Utf8FromWide(dock.PerUserCopy());
            EXPECT_TRUE(SamePath(dock.Written(), copy));
            EXPECT_TRUE(SamePath(dock.Profiles(), copy + L"profiles\\"));
        } else {
            EXPECT_EQ(dock.PerUserCopy(), L"");
            EXPECT_EQ(dock.Written(), dock.Program());
            // A single entry: with no per-user copy there is no second profiles folder to list,
            // restore or delete from.
            EXPECT_EQ(dock.AllProfiles(), std::vector<std::wstring>{program + L"profiles\\"});
        }
        // The dock itself is never redirected.
        EXPECT_EQ(dock.DockExecutable(), program + L"Tessarine.exe");
        RemoveTree(copyParent);
    }
    // RemoveDirectoryW removes only an empty folder, so this has to wait until the dock's folder
    // inside it has gone with the block.
    if (madeRoot) ::RemoveDirectoryW(RootPath(c.root).c_str());
    if (ownLocalAppData) RemoveTree(localAppData);
}

INSTANTIATE_TEST_SUITE_P(Table, PerUserCopyRule, testing::ValuesIn(kRuleCases), NamedByWhat());

// ---- Which file: each from the per-user copy where it is there.

enum class From { Program, PerUser };

// One file looked up through DockFolder, and which of the two folders should supply it.
struct FileCase {
    const char* what;
    ScenePlace place;
    const wchar_t* profile;  // null: the live file
    const wchar_t* file;
    From from;
};

const FileCase kFileCases[] = {
    {"a live file the dock rewrote", ScenePlace::ProgramFilesX86, nullptr, L"Settings.xml", From::PerUser},
    {"a live file only the installer wrote", ScenePlace::ProgramFilesX86, nullptr, L"DockletsData.xml",
     From::Program},
    {"a profile only in the per-user copy", ScenePlace::ProgramFilesX86, L"only-user", L"DockItems.xml",
     From::PerUser},
    {"a profile only in the program folder", ScenePlace::ProgramFilesX86, L"only-program", L"DockItems.xml",
     From::Program},
    {"a profile in both, its file in both", ScenePlace::ProgramFilesX86, L"both", L"Settings.xml", From::PerUser},
    {"a profile in both, its file in the program folder's", ScenePlace::ProgramFilesX86, L"both",
     L"DockletsData.xml", From::Program},
    {"outside, a live file the look-alike has", ScenePlace::Outside, nullptr, L"Settings.xml", From::Program},
    {"outside, a profile the look-alike has", ScenePlace::Outside, L"both", L"Settings.xml", From::Program},
};

class DockFileRule : public testing::TestWithParam<FileCase> {};

// A row with a profile goes through SavedFile, one without through LiveFile. The expected path is
// put together from the scene's folders, so it does not lean on DockFolder's own joining.
TEST_P(DockFileRule, ReadsEachFileWhereTheDockReadsIt) {
    const FileCase& c = GetParam();
    VirtualStoreScene scene(c.place);
    const DockFolder dock = scene.Folder().Dock();
    const std::wstring folder = c.from == From::PerUser ? scene.PerUserCopy() : scene.Program();
    // For "both" and "Settings.xml" this is "profiles\both\Settings.xml"; for a live file it is
    // the bare name.
    const std::wstring inFolder = c.profile ? L"profiles\\" + std::wstring(c.profile) + L"\\" + c.file : c.file;
    const std::wstring path = c.profile ? dock.SavedFile(c.profile, c.file) : dock.LiveFile(c.file);
    EXPECT_TRUE(SamePath(path, folder + inFolder)) << Utf8FromWide(path);
}

INSTANTIATE_TEST_SUITE_P(Table, DockFileRule, testing::ValuesIn(kFileCases), NamedByWhat());

// ---- The operations on such a layout.

std::wstring WithoutSeparator(std::wstring path) {
    // Drops the last character whatever it is, and the path must not be empty. It is meant for
    // folder paths that end in a backslash.
    path.pop_back();
    return path;
}

// Each profiles folder holds two names and "both" is in the two of them, so four folders give
// three rows and the count in the status line is 3. The second line is a notice that must quote
// the per-user folder without its trailing backslash.
TEST(DockUnderProgramFiles, ListShowsBothProfilesFoldersEachNameOnceAndSaysWhereTheFilesAre) {
    VirtualStoreScene scene;
    RecordingListView view;
    RecordingStatus status;
    const DockFolder dock = scene.Folder().Dock();
    RefreshBackupList(dock, view, status);
    TellWhereDockFilesAre(dock, status);
    // Sorted first, so the test does not depend on the order in which the folders are read.
    EXPECT_EQ(Sorted(view.Names()), (std::vector<std::wstring>{L"both", L"only-program", L"only-user"}));
    ASSERT_EQ(status.lines.size(), 2u);
    EXPECT_EQ(status.lines[0], Success(L"3 Backups loaded."));
    EXPECT_EQ(status.lines[1].kind, StatusLine::Kind::Notice);
    EXPECT_NE(status.lines[1].text.find(L"\"" + WithoutSeparator(scene.PerUserCopy()) + L"\""), std::wstring::npos)
        << Utf8FromWide(status.lines[1].text);
}

// A profile in both folders shows the time of the per-user copy's, the one
// backups write and a restore reads, also when the program folder's is newer.
TEST(DockUnderProgramFiles, AProfileInBothFoldersShowsThePerUserCopysTime) {
    VirtualStoreScene scene;
    const FILETIME perUser = FileTimeOfLocal({2024, 3, 14, 9, 26});
    const FILETIME program = FileTimeOfLocal({2025, 1, 2, 18, 0});
    // The times are set once the scene has filled the folders, because adding a file to a folder
    // changes its last write time.
    ASSERT_TRUE(SetFolderWriteTime(scene.PerUserProfiles() + L"both", perUser));
    ASSERT_TRUE(SetFolderWriteTime(scene.ProgramProfiles() + L"both", program));
    RecordingListView view;
    RecordingStatus status;
    RefreshBackupList(scene.Folder().Dock(), view, status);
    const auto both = std::find_if(view.profiles.begin(), view.profiles.end(),
                                   [](const ListedProfile& profile) { return profile.name == L"both"; });
    ASSERT_NE(both, view.profiles.end());
    EXPECT_EQ(::CompareFileTime(&both->lastWrite, &perUser), 0);
}

// The three tags stand for DockItems.xml, DockletsData.xml and Settings.xml. The dock rewrote the
// first and the last, which come from the per-user copy; the middle one exists only as installed
// and comes from the program folder. The new profile gathers both sources in one place.
TEST(DockUnderProgramFiles, BackupCopiesWhatTheDockReadsIntoThePerUserCopy) {
    VirtualStoreScene scene;
    const Tree programBefore = TreeWithBytes(scene.Program());
    RecordingStatus status;
    BackupProfile(scene.Folder().Dock(), L"new", status);
    EXPECT_EQ(status.lines, std::vector<StatusLine>{Success(L"Backup \"new\" succeeded.")});
    EXPECT_EQ(TempDockFolder::TagsIn(scene.PerUserProfiles() + L"new\\"), (Tags{"dock", "installed", "dock"}));
    EXPECT_EQ(TreeWithBytes(scene.Program()), programBefore) << "the program folder changed";
}

struct RestoreCase {
    const char* what;
    const wchar_t* profile;
    // As passed to RestoreScopeOfIndex: 0 restores the settings, 1 the items and docklets, 2 all
    // three files.
    int scopeIndex;
    // The live files' tags in the per-user copy after the restore. Before it they are "dock",
    // none, "dock".
    Tags perUserAfter;
};

// In the first row only the third tag changes, to "user", and the middle file stays missing. In
// the second the items come from the per-user half of "both" and the docklets from its program
// half, while the settings keep "dock".
const RestoreCase kRestoreCases[] = {
    {"a profile in both, settings only", L"both", 0, {"dock", "", "user"}},
    {"a profile in both, items and docklets only", L"both", 1, {"user", "program", "dock"}},
    {"a profile in both, complete", L"both", 2, {"user", "program", "user"}},
    {"a profile only in the program folder, complete", L"only-program", 2, {"program", "program", "program"}},
    {"a profile only in the per-user copy, complete", L"only-user", 2, {"user", "user", "user"}},
};

class RestoreUnderProgramFiles : public testing::TestWithParam<RestoreCase> {};

// Compares whole trees, bytes included, before and after: a restore may change the live files in
// the per-user copy, but neither the program folder nor the profile it reads from.
TEST_P(RestoreUnderProgramFiles, LandsInThePerUserCopyAndLeavesTheProgramFolderAlone) {
    const RestoreCase& c = GetParam();
    VirtualStoreScene scene;
    const Tree programBefore = TreeWithBytes(scene.Program());
    const Tree perUserProfilesBefore = TreeWithBytes(scene.PerUserProfiles());
    RecordingStatus status;
    EXPECT_TRUE(RestoreProfile(scene.Folder().Dock(), c.profile, RestoreScopeOfIndex(c.scopeIndex), status));
    // A restore that works adds no line of its own here; success shows in the return value.
    EXPECT_EQ(status.lines, std::vector<StatusLine>{});
    EXPECT_EQ(TempDockFolder::TagsIn(scene.PerUserCopy()), c.perUserAfter);
    EXPECT_EQ(TreeWithBytes(scene.Program()), programBefore) << "the program folder changed";
    EXPECT_EQ(TreeWithBytes(scene.PerUserProfiles()), perUserProfilesBefore) << "a profile changed";
}

INSTANTIATE_TEST_SUITE_P(Table, RestoreUnderProgramFiles, testing::ValuesIn(kRestoreCases), NamedByWhat());

struct DeleteCase {
    const char* what;
    const wchar_t* profile;
    bool programFolderReadOnly;  // the program folder's "profiles", as for a user without rights
    // False also means that nothing may have changed: the name is still listed and both trees are
    // as before.
    bool deleted;
};

// The row that matters most is "both" with a read-only program folder: removing just the per-user
// half would bring the older program half back into the list under the same name. "only-user"
// still succeeds there, as nothing has to go from the program folder.
const DeleteCase kDeleteCases[] = {
    {"a profile only in the per-user copy", L"only-user", false, true},
    {"a profile in both places", L"both", false, true},
    {"a profile only in the program folder", L"only-program", false, true},
    {"a profile in both, the program folder's cannot be removed", L"both", true, false},
    {"a profile only in the program folder, which cannot be removed", L"only-program", true, false},
    {"a per-user profile beside a program folder that cannot be written", L"only-user", true, true},
};

class DeleteUnderProgramFiles : public testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteUnderProgramFiles, RemovesTheNameFromBothOrSaysItCouldNotAndKeepsItWhole) {
    const DeleteCase& c = GetParam();
    VirtualStoreScene scene;
    const DockFolder dock = scene.Folder().Dock();
    const Tree programBefore = TreeWithBytes(scene.Program());
    const Tree perUserBefore = TreeWithBytes(scene.PerUserCopy());
    // Declared after scene and so destroyed before it, which keeps the mount from outlasting the
    // folders it lies on.
    std::optional<ReadOnlyMount> readOnly;
    if (c.programFolderReadOnly) {
        readOnly.emplace(scene.ProgramProfiles());
        // Never skipped: without the mount this case would test nothing.
        ASSERT_TRUE(readOnly->Made()) << "the read-only bind mount could not be made: " << readOnly->WhyNot();
        // Tries the effect and not just the report: if a folder can still be created here, the
        // deletion would succeed and the case would fail for the wrong reason.
        ASSERT_FALSE(::CreateDirectoryW((scene.ProgramProfiles() + L"probe").c_str(), nullptr))
            << "the mount did not make the folder read-only";
    }

    RecordingStatus status;
    // Needs a name: an unnamed temporary would be destroyed at the semicolon, before DeleteProfile
    // runs.
    const QuickGiveUp quickly;
    DeleteProfile(dock, c.profile, status);

    const auto listed = ListedProfiles(dock);
    // Asked of the program's own listing, so the test sees what the user would see after the
    // deletion, beside the check of the folders themselves.
    const bool stillListed = std::any_of(listed.begin(), listed.end(), [&](auto& name) { return name == c.profile; });
    if (c.deleted) {
        EXPECT_EQ(status.lines, std::vector<StatusLine>{Success(L"1 profile deleted")});
        EXPECT_FALSE(stillListed);
        EXPECT_FALSE(FolderExists(scene.ProgramProfiles() + c.profile));
        EXPECT_FALSE(FolderExists(scene.PerUserProfiles() + c.profile));
    } else {
        EXPECT_EQ(status.lines, std::vector<StatusLine>{Error(L"Could not delete profile!")});
        EXPECT_TRUE(stillListed);
        // Nothing half-removed: both copies as they were.
        EXPECT_EQ(TreeWithBytes(scene.Program()), programBefore);
        EXPECT_EQ(TreeWithBytes(scene.PerUserCopy()), perUserBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DeleteUnderProgramFiles, testing::ValuesIn(kDeleteCases), NamedByWhat());

// Four runs over three generations: after the fourth, autobackup-1 holds "fourth", autobackup-2
// "third" and autobackup-3 "second", and "first" has dropped out. Only Settings.xml changes
// between runs, so the other two tags are the same in each generation.
TEST(DockUnderProgramFiles, AutomaticRunsRotateTheGenerationsInThePerUserCopy) {
    VirtualStoreScene scene;
    const DockFolder dock = scene.Folder().Dock();
    const Tree programBefore = TreeWithBytes(scene.Program());
    FakeDock standIn(kNeverRunning);
    for (const char* tag : {"first", "second", "third", "fourth"}) {
        // The dock's newest settings each time, in its per-user copy.
        WriteFileBytes(scene.PerUserCopy() + L"Settings.xml", FileContent(tag, L"Settings.xml"));
        // A new one for each run, so the comparison below sees that run's lines alone.
        RecordingStatus status;
        RunAutomaticBackup(dock, standIn, status);
        EXPECT_EQ(status.lines, std::vector<StatusLine>{Success(L"Backup \"autobackup-1\" succeeded.")}) << tag;
    }
    EXPECT_EQ(standIn.Starts(), 4);
    EXPECT_EQ(TempDockFolder::TagsIn(scene.PerUserProfiles() + L"autobackup-1\\"),
              (Tags{"dock", "installed", "fourth"}));
    EXPECT_EQ(TempDockFolder::TagsIn(scene.PerUserProfiles() + L"autobackup-2\\"),
              (Tags{"dock", "installed", "third"}));
    EXPECT_EQ(TempDockFolder::TagsIn(scene.PerUserProfiles() + L"autobackup-3\\"),
              (Tags{"dock", "installed", "second"}));
    EXPECT_EQ(TreeWithBytes(scene.Program()), programBefore) << "the program folder changed";
}

TEST(DockUnderProgramFiles, LeftoverCopiesAreClearedWhereTheRestoreWrites) {
    VirtualStoreScene scene;
    // The name comes from TemporaryNameFor, the program's own naming, so the leftover is one that
    // RemoveLeftoverCopies should recognise.
    const std::wstring leftover = scene.PerUserCopy() + TemporaryNameFor(L"Settings.xml", 0x1234ABCD);
    WriteFileBytes(leftover, "half");
    RemoveLeftoverCopies(scene.Folder().Dock());
    EXPECT_FALSE(FileExists(leftover));
    // The live files must survive the clearing. The empty middle tag is no loss: the per-user copy
    // never had DockletsData.xml.
    EXPECT_EQ(TempDockFolder::TagsIn(scene.PerUserCopy()), (Tags{"dock", "", "dock"}));
}

// ---- The same layout outside the redirected folders: as ever.

TEST(DockOutsideRedirectedFolders, IgnoresTheLookAlikeCopy) {
    // The scene still lays out a copy below VirtualStore, but for a dock in a folder Windows does
    // not redirect. Every step from here on must work in the program folder and leave that copy as
    // it was.
    VirtualStoreScene scene(ScenePlace::Outside);
    const DockFolder dock = scene.Folder().Dock();
    const Tree lookAlikeBefore = TreeWithBytes(scene.PerUserCopy());

    RecordingListView view;
    RecordingStatus status;
    RefreshBackupList(dock, view, status);
    TellWhereDockFilesAre(dock, status);
    EXPECT_EQ(Sorted(view.Names()), (std::vector<std::wstring>{L"both", L"only-program"}));
    // A single line: TellWhereDockFilesAre adds no notice when the files are where the user
    // expects them. "only-user" exists just in the look-alike copy, hence 2 and not 3.
    EXPECT_EQ(status.lines, std::vector<StatusLine>{Success(L"2 Backups loaded.")});

    BackupProfile(dock, L"new", status);
    // "installed" three times shows that the backup read the program folder's live files; the
    // look-alike's would have given "dock".
    EXPECT_EQ(TempDockFolder::TagsIn(scene.ProgramProfiles() + L"new\\"), (Tags{"installed", "installed", "installed"}));
    EXPECT_TRUE(RestoreProfile(dock, L"both", RestoreScopeOfIndex(2), status));
    EXPECT_EQ(scene.Folder().LiveTags(), (Tags{"program", "program", "program"}));
    DeleteProfile(dock, L"only-program", status);
    EXPECT_FALSE(FolderExists(scene.ProgramProfiles() + L"only-program"));
    EXPECT_EQ(TreeWithBytes(scene.PerUserCopy()), lookAlikeBefore) << "the look-alike copy changed";
}
}  // namespace

namespace {
// Explorer is asked through the seam the window passes its shell call to.
TEST(OpenProfileFolder, ShowsTheFolderThatHoldsTheProfilesFiles) {
    VirtualStoreScene scene;
    TempDockFolder plain;
    plain.WriteProfile(L"work", "work");
    std::vector<std::wstring> opened;
    bool shellStarts = true;
    // Captures by reference, so clearing shellStarts further down makes the same callback report
    // failure.
    const auto open = [&](const std::wstring& folder) {
        opened.push_back(folder);
        return shellStarts;
    };
    RecordingStatus status;
    for (const wchar_t* name : {L"only-user", L"both", L"only-program"})
        OpenProfileFolder(scene.Folder().Dock(), name, open, status);
    OpenProfileFolder(plain.Dock(), L"work", open, status);
    // In the order of the calls. "both" opens its per-user folder, the one backups write to, and
    // the paths carry no trailing backslash.
    EXPECT_EQ(opened, (std::vector<std::wstring>{scene.PerUserProfiles() + L"only-user", scene.PerUserProfiles() + L"both",
                                                 scene.ProgramProfiles() + L"only-program",
                                                 plain.Path() + L"profiles\\work"}));
    EXPECT_EQ(status.lines, std::vector<StatusLine>{});

    // From here the callback returns false, as when the shell cannot start, and that has to reach
    // the user as an error line.
    shellStarts = false;
    OpenProfileFolder(plain.Dock(), L"work", open, status);
    EXPECT_EQ(status.lines, std::vector<StatusLine>{Error(L"Could not open the profile's folder!")});
}
}  // namespace
