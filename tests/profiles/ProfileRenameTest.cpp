// Renaming a profile against real folders: what is refused, what a rename
// does to the folders (in both "profiles" folders of a dock under Program
// Files) and to the desktop's shortcuts.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "common/Text.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileRename.h"
#include "profiles/ProfileShortcuts.h"
#include "support/CaseNames.h"
#include "support/QuickGiveUp.h"
#include "support/RecordingStatus.h"
#include "support/ShellPlaces.h"
#include "support/TempDockFolder.h"
#include "support/VirtualStoreScene.h"

namespace {
using Lines = std::vector<StatusLine>;
using Names = std::vector<std::wstring>;

// tree with the folder from (relative to its root) and all in it under to.
Tree Moved(const Tree& tree, const std::wstring& from, const std::wstring& to) {
    Tree moved;
    for (const auto& [path, bytes] : tree)
        moved[path.starts_with(from + L"\\") ? to + path.substr(from.size()) : path] = bytes;
    return moved;
}

std::wstring RenamedLine(const std::wstring& from, const std::wstring& to, const std::wstring& shortcuts = L"") {
    return L"Profile \"" + from + L"\" renamed to \"" + to + L"\"." + shortcuts +
           L" Shortcuts elsewhere and scheduled tasks still name \"" + from + L"\".";
}

struct RenameCase {
    const char* what;
    const wchar_t* from;
    const wchar_t* to;
    RenameResult result;
    Names listedAfter;
    Lines lines;
};

const wchar_t kOwnNames[] =
    L"autobackup-1 to autobackup-3 and before-switch are the program's own names! Nothing renamed.";

const RenameCase kRenameCases[] = {
    {"an ordinary profile", L"work", L"job", RenameResult::Renamed,
     {L"autobackup-2", L"before-switch", L"gaming", L"job"}, {Success(RenamedLine(L"work", L"job"))}},
    {"an automatic generation, which then is the user's", L"autobackup-2", L"keeper", RenameResult::Renamed,
     {L"before-switch", L"gaming", L"keeper", L"work"}, {Success(RenamedLine(L"autobackup-2", L"keeper"))}},
    {"what a switch kept", L"before-switch", L"yesterday", RenameResult::Renamed,
     {L"autobackup-2", L"gaming", L"work", L"yesterday"}, {Success(RenamedLine(L"before-switch", L"yesterday"))}},
    {"a change of case only", L"work", L"Work", RenameResult::Renamed,
     {L"Work", L"autobackup-2", L"before-switch", L"gaming"}, {Success(RenamedLine(L"work", L"Work"))}},
    {"the same name", L"work", L"work", RenameResult::Unchanged,
     {L"autobackup-2", L"before-switch", L"gaming", L"work"}, {}},
    {"another profile's name", L"work", L"gaming", RenameResult::Refused,
     {L"autobackup-2", L"before-switch", L"gaming", L"work"},
     {Error(L"A profile \"gaming\" exists already! Nothing renamed.")}},
    {"another profile's name in another case", L"work", L"GAMING", RenameResult::Refused,
     {L"autobackup-2", L"before-switch", L"gaming", L"work"},
     {Error(L"A profile \"GAMING\" exists already! Nothing renamed.")}},
    {"a generation's name", L"work", L"autobackup-1", RenameResult::Refused,
     {L"autobackup-2", L"before-switch", L"gaming", L"work"}, {Error(kOwnNames)}},
    {"a generation's name in another case", L"work", L"AutoBackup-3", RenameResult::Refused,
     {L"autobackup-2", L"before-switch", L"gaming", L"work"}, {Error(kOwnNames)}},
    {"the switch's name", L"gaming", L"before-switch", RenameResult::Refused,
     {L"autobackup-2", L"before-switch", L"gaming", L"work"}, {Error(kOwnNames)}},
    {"a name no backup may have", L"work", L"con", RenameResult::Refused,
     {L"autobackup-2", L"before-switch", L"gaming", L"work"}, {Error(L"Invalid profile name! Nothing renamed.")}},
    {"a path", L"work", L"..\\work", RenameResult::Refused,
     {L"autobackup-2", L"before-switch", L"gaming", L"work"}, {Error(L"Invalid profile name! Nothing renamed.")}},
    {"a profile that is gone", L"gone", L"here", RenameResult::Failed,
     {L"autobackup-2", L"before-switch", L"gaming", L"work"}, {Error(L"Could not rename profile!")}},
};

class RenameRule : public testing::TestWithParam<RenameCase> {};

TEST_P(RenameRule, RenamesTheFolderOrRefusesAndChangesNothing) {
    const RenameCase& c = GetParam();
    TempDockFolder folder;
    for (const wchar_t* name : {L"work", L"gaming", L"autobackup-2", L"before-switch"}) folder.WriteProfile(name, "saved");
    // Something of the user's beside the dock's files goes along.
    if (FolderExists(folder.Path() + L"profiles\\" + c.from))
        WriteFileBytes(folder.Path() + L"profiles\\" + c.from + L"\\notes.txt", "mine");
    const Tree before = TreeWithBytes(folder.Path());

    RecordingStatus status;
    EXPECT_EQ(RenameProfile(folder.Dock(), c.from, c.to, {}, status), c.result);
    EXPECT_EQ(status.lines, c.lines);
    EXPECT_EQ(Sorted(ListedProfiles(folder.Dock())), c.listedAfter);
    // Every file went along under the new name, and nothing else changed.
    const Tree expected = c.result == RenameResult::Renamed
                              ? Moved(before, std::wstring(L"profiles\\") + c.from, std::wstring(L"profiles\\") + c.to)
                              : before;
    EXPECT_EQ(TreeWithBytes(folder.Path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RenameRule, testing::ValuesIn(kRenameCases), NamedByWhat());

TEST(RenameProfile, TheDesktopsShortcutsFollowAndTheLineSaysSo) {
    ComApartment com;
    TempDockFolder folder;
    folder.WriteProfile(L"work", "saved");
    const std::wstring desktop = folder.Path() + L"Desktop";
    MakeFolder(desktop);
    const std::wstring program = folder.Path() + L"TessarineProfileManager.exe";
    RecordingStatus status;
    for (const wchar_t* name : {L"Tessarine - work", L"Office"})
        MakeDesktopShortcut(desktop, SwitchShortcut(program, folder.Dock(), L"work", 2, 0), name,
                            [](std::wstring_view) { return false; }, status);
    status.lines.clear();

    EXPECT_EQ(RenameProfile(folder.Dock(), L"work", L"job", {desktop, program}, status), RenameResult::Renamed);
    EXPECT_EQ(status.lines, Lines{Success(RenamedLine(L"work", L"job", L" 2 desktop shortcuts to it follow."))});
    EXPECT_EQ(TreeListing(desktop), (Names{L"Office.lnk", L"Tessarine - job.lnk"}));
    for (const wchar_t* name : {L"Tessarine - job", L"Office"})
        EXPECT_EQ(ReadShortcut(ShortcutFile(desktop, name))->arguments, L"/restore \"job\"") << Utf8FromWide(name);
}

// ---- A dock under Program Files keeps a name in two "profiles" folders.

struct TwoFoldersCase {
    const char* what;
    const wchar_t* from;
    const wchar_t* to;
    bool programFolderReadOnly;
    bool perUserReadOnly;
    bool renamed;
};

const TwoFoldersCase kTwoFoldersCases[] = {
    {"a profile in both", L"both", L"renamed", false, false, true},
    {"a profile in both, a change of case", L"both", L"Both", false, false, true},
    {"a profile only in the program folder", L"only-program", L"renamed", false, false, true},
    {"a profile only in the per-user copy", L"only-user", L"renamed", false, false, true},
    {"the program folder's cannot be renamed", L"both", L"renamed", true, false, false},
    {"the per-user copy's cannot be renamed: the first goes back", L"both", L"renamed", false, true, false},
};

class RenameUnderProgramFiles : public testing::TestWithParam<TwoFoldersCase> {};

TEST_P(RenameUnderProgramFiles, RenamesTheNameInBothOrInNeither) {
    const TwoFoldersCase& c = GetParam();
    VirtualStoreScene scene;
    const DockFolder dock = scene.Folder().Dock();
    const Tree programBefore = TreeWithBytes(scene.Program());
    const Tree perUserBefore = TreeWithBytes(scene.PerUserCopy());
    std::optional<ReadOnlyMount> readOnly;
    if (c.programFolderReadOnly || c.perUserReadOnly) {
        readOnly.emplace(c.programFolderReadOnly ? scene.ProgramProfiles() : scene.PerUserProfiles());
        // Never skipped: without the mount this case would test nothing.
        ASSERT_TRUE(readOnly->Made()) << "the read-only bind mount could not be made: " << readOnly->WhyNot();
    }

    RecordingStatus status;
    const QuickGiveUp quickly;
    RenameProfile(dock, c.from, c.to, {}, status);

    if (c.renamed) {
        EXPECT_EQ(status.lines, Lines{Success(RenamedLine(c.from, c.to))});
        // Each copy under the new name with what it held.
        EXPECT_EQ(TreeWithBytes(scene.Program()), Moved(programBefore, std::wstring(L"profiles\\") + c.from,
                                                         std::wstring(L"profiles\\") + c.to));
        EXPECT_EQ(TreeWithBytes(scene.PerUserCopy()), Moved(perUserBefore, std::wstring(L"profiles\\") + c.from,
                                                             std::wstring(L"profiles\\") + c.to));
    } else {
        EXPECT_EQ(status.lines, Lines{Error(L"Could not rename profile!")});
        EXPECT_EQ(TreeWithBytes(scene.Program()), programBefore);
        EXPECT_EQ(TreeWithBytes(scene.PerUserCopy()), perUserBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RenameUnderProgramFiles, testing::ValuesIn(kTwoFoldersCases), NamedByWhat());
}  // namespace
