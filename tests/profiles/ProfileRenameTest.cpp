// Renaming a profile against real folders: what is refused, what a rename
// does to the folders (in both "profiles" folders of a dock under Program
// Files) and to the desktop's shortcuts.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "common/Text.h"
#include "profiles/Disk.h"
#include "profiles/FolderLock.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileOperations.h"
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
    {"a new name longer than a line shows", L"work", L"the-profile-name-of-sixty-one-characters-the-lines-cut-at-s61",
     RenameResult::Renamed,
     {L"autobackup-2", L"before-switch", L"gaming", L"the-profile-name-of-sixty-one-characters-the-lines-cut-at-s61"},
     {Success(RenamedLine(L"work", L"the-profile-name-of-sixty-one-characters-the-lines-cut-at-s6..."))}},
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

// ---- A rename cut off or refused halfway is whole again after the next start.

bool IsProfileFolderMove(std::wstring_view from) { return from.find(L"\\profiles\\") != std::wstring_view::npos; }

// The system's disk calls with two kinds of fault. A cut: renames of profile
// folders go through until cutAfter of them are done; from the next one on
// every call fails as on a disk that is gone, so what is on disk then is
// what the next start finds. A refusal: a move of a profile folder whose
// source refused accepts fails for good, with an error no waiting mends.
class DiskFaults {
public:
    DiskFaults(std::optional<int> cutAfter, bool (*refused)(std::wstring_view from))
        : cutAfter_(cutAfter), refused_(refused), calls_(Calls()) {}

private:
    // True when the disk is gone from this call on (its error is set).
    bool Gone() {
        if (cut_) ::SetLastError(ERROR_NOT_READY);
        return cut_;
    }
    bool MoveFails(std::wstring_view from) {
        if (IsProfileFolderMove(from)) {
            if (cutAfter_ && renames_ == *cutAfter_) cut_ = true;
            if (!Gone() && refused_ && refused_(from)) {
                ::SetLastError(ERROR_WRITE_PROTECT);
                return true;
            }
            if (!cut_) ++renames_;
        }
        return Gone();
    }
    DiskCalls Calls() {
        const DiskCalls system = DiskCalls::System();
        DiskCalls calls = system;
        calls.openFile = [this, system](const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                                        DWORD flags) {
            return Gone() ? INVALID_HANDLE_VALUE : system.openFile(path, access, share, disposition, flags);
        };
        calls.moveFile = [this, system](const wchar_t* from, const wchar_t* to, DWORD flags) {
            return MoveFails(from) ? FALSE : system.moveFile(from, to, flags);
        };
        calls.deleteFile = [this, system](const wchar_t* path) { return Gone() ? FALSE : system.deleteFile(path); };
        calls.removeFolder = [this, system](const wchar_t* path) {
            return Gone() ? FALSE : system.removeFolder(path);
        };
        calls.shellFileOperation = [this, system](SHFILEOPSTRUCTW& operation) {
            return Gone() ? static_cast<int>(ERROR_NOT_READY) : system.shellFileOperation(operation);
        };
        return calls;
    }

    std::optional<int> cutAfter_;
    bool (*refused_)(std::wstring_view from);
    int renames_ = 0;
    bool cut_ = false;
    ScopedDiskCalls calls_;
};

// A dock folder with its profile "work" (and a file of the user's in it)
// beside "gaming", or a dock under Program Files (VirtualStoreScene) whose
// profile "both" is kept in both "profiles" folders.
enum class Place { OneFolder, BothFolders };

class RenameScene {
public:
    explicit RenameScene(Place place) {
        if (place == Place::BothFolders) {
            store_.emplace();
            return;
        }
        one_.emplace();
        for (const wchar_t* name : {L"work", L"gaming"}) one_->WriteProfile(name, "saved");
        WriteFileBytes(one_->Path() + L"profiles\\work\\notes.txt", "mine");
    }
    DockFolder Dock() const { return one_ ? one_->Dock() : store_->Folder().Dock(); }
    // The profiles a rename of the one profile leaves alone.
    Names Others() const { return one_ ? Names{L"gaming"} : Names{L"only-program", L"only-user"}; }
    // Everything in the program folder and in the per-user copy.
    std::vector<Tree> Trees() const {
        if (one_) return {TreeWithBytes(one_->Path())};
        return {TreeWithBytes(store_->Program()), TreeWithBytes(store_->PerUserCopy())};
    }

private:
    std::optional<TempDockFolder> one_;
    std::optional<VirtualStoreScene> store_;
};

// What the list and the disk must show: the profile under name only, with
// every file it had, and nothing of ours left in either folder.
void ExpectWholeUnder(const RenameScene& scene, const std::vector<Tree>& before, const std::wstring& from,
                      const std::wstring& name) {
    Names expected = scene.Others();
    expected.push_back(name);
    EXPECT_EQ(Sorted(ListedProfiles(scene.Dock())), Sorted(expected));
    const std::vector<Tree> after = scene.Trees();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], Moved(before[i], L"profiles\\" + from, L"profiles\\" + name)) << "folder " << i;
}

// A rename and the number of folder renames it makes.
struct RenameSteps {
    const char* what;
    Place place;
    const wchar_t* from;
    const wchar_t* to;
    int steps;
};

const RenameSteps kRenameSteps[] = {
    {"one folder", Place::OneFolder, L"work", L"job", 1},
    {"one folder, a change of case", Place::OneFolder, L"work", L"Work", 2},
    {"both folders", Place::BothFolders, L"both", L"renamed", 2},
    {"both folders, a change of case", Place::BothFolders, L"both", L"Both", 4},
};

struct CutCase {
    std::string what;
    RenameSteps rename;
    int cutAfter;
};

// Every rename cut after each of its steps, the last one included: cut
// before the program noted that all were done.
std::vector<CutCase> CutPoints() {
    std::vector<CutCase> cases;
    for (const RenameSteps& rename : kRenameSteps)
        for (int cutAfter = 0; cutAfter <= rename.steps; ++cutAfter)
            cases.push_back({std::string(rename.what) + " cut after " + std::to_string(cutAfter), rename, cutAfter});
    return cases;
}

class CutOffRename : public testing::TestWithParam<CutCase> {};

TEST_P(CutOffRename, TheNextStartListsOneWholeProfile) {
    const CutCase& c = GetParam();
    RenameScene scene(c.rename.place);
    const std::vector<Tree> before = scene.Trees();
    {
        const DiskFaults cut(c.cutAfter, nullptr);
        RecordingStatus status;
        RenameProfile(scene.Dock(), c.rename.from, c.rename.to, {}, status);
    }
    RemoveLeftoverCopies(scene.Dock());  // what the next start does first
    // Done all through, it stays done; else it is taken back.
    ExpectWholeUnder(scene, before, c.rename.from, c.cutAfter == c.rename.steps ? c.rename.to : c.rename.from);
}

INSTANTIATE_TEST_SUITE_P(Table, CutOffRename, testing::ValuesIn(CutPoints()), NamedByWhat());

// A name of ours in between, the profile's while a change of case goes on.
std::wstring InBetween(const RenameScene& scene, const std::wstring& to) {
    return scene.Dock().Profiles() + TemporaryNameFor(to, ::GetCurrentProcessId());
}

struct UndoRefusedCase {
    const char* what;
    Place place;
    const wchar_t* from;
    const wchar_t* to;
    bool (*refused)(std::wstring_view from);
    // The folder the profile stays in and the one it should be again.
    std::wstring (*stuck)(const RenameScene& scene);
    std::wstring (*back)(const RenameScene& scene);
    Names listedMeanwhile;
};

const UndoRefusedCase kUndoRefused[] = {
    // The program folder's is renamed, the per-user copy's is refused and so
    // is taking the first back.
    {"both folders", Place::BothFolders, L"both", L"renamed",
     [](std::wstring_view from) {
         return from.find(L"VirtualStore") != std::wstring_view::npos || from.ends_with(L"\\renamed");
     },
     [](const RenameScene& scene) { return scene.Dock().AllProfiles().back() + L"renamed"; },
     [](const RenameScene& scene) { return scene.Dock().AllProfiles().back() + L"both"; },
     {L"both", L"only-program", L"only-user", L"renamed"}},
    // Neither the step from the name in between nor its undo goes through.
    {"one folder, a change of case", Place::OneFolder, L"work", L"Work",
     [](std::wstring_view from) { return from.ends_with(L".partial"); },
     [](const RenameScene& scene) { return InBetween(scene, L"Work"); },
     [](const RenameScene& scene) { return scene.Dock().Profiles() + L"work"; },
     {L"gaming"}},
};

class UndoRefused : public testing::TestWithParam<UndoRefusedCase> {};

TEST_P(UndoRefused, IsToldNamingBothFoldersAndTheNextStartTakesTheRenameBack) {
    const UndoRefusedCase& c = GetParam();
    RenameScene scene(c.place);
    const std::vector<Tree> before = scene.Trees();
    {
        const DiskFaults refusing(std::nullopt, c.refused);
        RecordingStatus status;
        EXPECT_EQ(RenameProfile(scene.Dock(), c.from, c.to, {}, status), RenameResult::Failed);
        EXPECT_EQ(status.lines, (Lines{Error(L"Could not take the rename back! " + Quoted(c.stuck(scene)) +
                                             L" should be " + Quoted(c.back(scene)) +
                                             L" again; the program takes it back at its next start or operation."),
                                       Error(L"Could not rename profile!")}));
        // Until then a name of ours is never listed.
        EXPECT_EQ(Sorted(ListedProfiles(scene.Dock())), c.listedMeanwhile);
    }
    RemoveLeftoverCopies(scene.Dock());
    ExpectWholeUnder(scene, before, c.from, c.from);
}

INSTANTIATE_TEST_SUITE_P(Table, UndoRefused, testing::ValuesIn(kUndoRefused), NamedByWhat());

// The start cannot always take a cut-off rename back: a later start does,
// by the same rule, so that what the red line said stays true.
struct StartRefusedCase {
    const char* what;
    bool (*refusedAtFirstStart)(std::wstring_view from);
    const wchar_t* kept;
};

const StartRefusedCase kStartRefused[] = {
    {"taking it back: a later start takes it back",
     [](std::wstring_view from) {
         return from.find(L"VirtualStore") == std::wstring_view::npos && from.ends_with(L"\\renamed");
     },
     L"both"},
    {"both ways: a later start takes it back", [](std::wstring_view) { return true; }, L"both"},
};

class StartRefused : public testing::TestWithParam<StartRefusedCase> {};

TEST_P(StartRefused, TheProfileEndsUnderOneName) {
    const StartRefusedCase& c = GetParam();
    RenameScene scene(Place::BothFolders);
    const std::vector<Tree> before = scene.Trees();
    {
        // Cut after the program folder's rename.
        const DiskFaults cut(1, nullptr);
        RecordingStatus status;
        RenameProfile(scene.Dock(), L"both", L"renamed", {}, status);
    }
    {
        const DiskFaults refusing(std::nullopt, c.refusedAtFirstStart);
        RemoveLeftoverCopies(scene.Dock());
    }
    RemoveLeftoverCopies(scene.Dock());
    ExpectWholeUnder(scene, before, L"both", c.kept);
}

INSTANTIATE_TEST_SUITE_P(Table, StartRefused, testing::ValuesIn(kStartRefused), NamedByWhat());

TEST(CutOffRename, WaitsForAStartThatHasTheFoldersTurn) {
    RenameScene scene(Place::OneFolder);
    const std::vector<Tree> before = scene.Trees();
    {
        const DiskFaults cut(1, nullptr);
        RecordingStatus status;
        RenameProfile(scene.Dock(), L"work", L"Work", {}, status);
    }
    {
        // Another run at work on the folder: this start leaves the rename.
        const FolderTurn busy(scene.Dock().Program());
        std::thread([&] { RemoveLeftoverCopies(scene.Dock()); }).join();
        EXPECT_TRUE(FolderExists(InBetween(scene, L"Work")));
    }
    RemoveLeftoverCopies(scene.Dock());
    ExpectWholeUnder(scene, before, L"work", L"work");
}
}  // namespace
