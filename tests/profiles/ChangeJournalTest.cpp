// The changes of several folders where two failures meet: a step refused and
// its undo refused too, then what the next turn of the dock folder does with
// what is left; the delete that is whole or not done; a turn taken over from
// a run that was killed.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Text.h"
#include "profiles/AutoBackup.h"
#include "profiles/BeforeSwitch.h"
#include "profiles/ChangeJournal.h"
#include "profiles/Disk.h"
#include "profiles/FolderLock.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileName.h"
#include "profiles/ProfileBackup.h"
#include "profiles/ProfileOperations.h"
#include "profiles/ProfileRename.h"
#include "support/CaseNames.h"
#include "support/FakeDock.h"
#include "support/QuickGiveUp.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"
#include "support/VirtualStoreScene.h"

namespace {
using Lines = std::vector<StatusLine>;
using Names = std::vector<std::wstring>;
using Tags = std::vector<std::string>;

// What Windows refuses while a scanner holds a file in a folder: the rename
// of the folder (its source is the path refused accepts), or the shell's move
// of it into the Recycle Bin; and a drive without a Recycle Bin.
struct Refusals {
    std::function<bool(std::wstring_view from, std::wstring_view to)> move;
    bool recycle = false;
    bool noRecycleBin = false;
};

class RefusingDisk {
public:
    explicit RefusingDisk(Refusals refusals) : refusals_(std::move(refusals)), calls_(Calls()) {}

private:
    DiskCalls Calls() {
        DiskCalls calls = DiskCalls::System();
        calls.moveFile = [this, system = calls.moveFile](const wchar_t* from, const wchar_t* to, DWORD flags) {
            if (refusals_.move && refusals_.move(from, to)) {
                ::SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            return system(from, to, flags);
        };
        calls.shellFileOperation = [this, system = calls.shellFileOperation](SHFILEOPSTRUCTW& operation) {
            return refusals_.recycle ? static_cast<int>(ERROR_SHARING_VIOLATION) : system(operation);
        };
        calls.hasRecycleBin = [this, system = calls.hasRecycleBin](const wchar_t* path) {
            return !refusals_.noRecycleBin && system(path);
        };
        return calls;
    }

    Refusals refusals_;
    ScopedDiskCalls calls_;
};

bool Has(const Lines& lines, const StatusLine& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ---- A change of case refused twice, a new profile of the old name, and
// the next start.

TEST(ChangeJournal, ACaseChangeRefusedTwiceComesBackBesideANewProfileOfItsName) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    WriteFileBytes(folder.Path() + L"profiles\\work\\notes.txt", "mine");
    const DockFolder dock = folder.Dock();
    const std::wstring between = dock.Profiles() + TemporaryNameFor(L"Work", ::GetCurrentProcessId());
    {
        // A scanner holds a file in the folder: the step from the name in
        // between and its undo are refused, as long as it reads.
        const std::wstring inBetween = L"\\" + TemporaryNameFor(L"Work", ::GetCurrentProcessId());
        const RefusingDisk scanning({[&](std::wstring_view from, std::wstring_view) {
            return from.ends_with(inBetween);
        }});
        const QuickGiveUp quickly;
        RecordingStatus renaming;
        InFolderTurn(dock, renaming, [&] {
            EXPECT_EQ(RenameProfile(dock, L"work", L"Work", {}, renaming), RenameResult::Failed);
        });
        // The red line says what the next turn does: take it back.
        EXPECT_EQ(renaming.lines, (Lines{Error(L"Could not take the rename back! " + Quoted(between) +
                                                L" should be " + Quoted(dock.Profiles() + L"work") +
                                                L" again; the program takes it back at its next start or operation."),
                                          Error(L"Could not rename profile!")}));
        EXPECT_EQ(ListedProfiles(dock), Names{}) << "a name of ours was listed";

        // The list no longer shows "work", so the user backs it up anew,
        // while the scanner still reads.
        RecordingStatus backup;
        InFolderTurn(dock, backup, [&] { BackupProfile(dock, L"work", backup); });
        EXPECT_TRUE(Has(backup.lines, Success(L"Backup \"work\" succeeded.")));
        EXPECT_TRUE(AnyChangePending(dock)) << "the record went while the user's folder kept a name of ours";
    }
    RecordingStatus start;
    ClearLeftoversAtStart(dock, start);
    EXPECT_EQ(start.lines, (Lines{Notice(L"Another profile \"work\" was made while the folder " + Quoted(between) +
                                         L" waited to take that name back, so it is the profile \"work-2\" now.")}));
    EXPECT_EQ(Sorted(ListedProfiles(dock)), (Names{L"work", L"work-2"}));
    EXPECT_EQ(folder.ProfileTags(L"work-2"), (Tags{"saved", "saved", "saved"}));
    EXPECT_EQ(ReadFileBytes(dock.Profile(L"work-2") + L"\\notes.txt"), std::optional<std::string>("mine"));
    EXPECT_EQ(folder.ProfileTags(L"work"), (Tags{"live", "live", "live"}));
    EXPECT_FALSE(AnyChangePending(dock));
    EXPECT_EQ(OursLeftIn(folder.Path()), Names{});
}

// ---- The automatic run whose new generation cannot take its name and
// whose undo is refused too.

TEST(ChangeJournal, ARotationHalfDoneIsToldAsTheDiskHoldsItAndTheNextRunPutsItRight) {
    TempDockFolder folder;
    folder.WriteLiveFiles("new");
    folder.WriteGenerations({"one", "two", "three"});
    const DockFolder dock = folder.Dock();
    AutomaticBackupResult result;
    {
        // The new generation cannot take autobackup-1's name, and moving
        // autobackup-2 back is refused too.
        const RefusingDisk holding({[](std::wstring_view from, std::wstring_view to) {
            return from.ends_with(L"\\~autobackup-new") ||
                   (from.ends_with(L"\\autobackup-2") && to.ends_with(L"\\autobackup-1"));
        }});
        const QuickGiveUp quickly;
        FakeDock control;
        RecordingStatus status;
        result = RunAutomaticBackup(dock, control, status);
        EXPECT_EQ(control.Starts(), 1);
    }
    EXPECT_EQ(result.ExitCode(), kBackupIncompleteExitCode);
    EXPECT_TRUE(result.changePending);
    // What the disk holds: autobackup-1 missing, the two others each one
    // generation on, and the new one kept whole under its working name.
    EXPECT_FALSE(FolderExists(dock.Profile(L"autobackup-1")));
    EXPECT_EQ(folder.ProfileTags(L"autobackup-2"), (Tags{"one", "one", "one"}));
    EXPECT_EQ(folder.ProfileTags(L"autobackup-3"), (Tags{"two", "two", "two"}));
    EXPECT_EQ(TempDockFolder::TagsIn(dock.Profile(kStagingFolderName) + L"\\"), (Tags{"new", "new", "new"}));
    // The box says so, never that the backups were left as they were.
    const std::wstring box = result.MessageText();
    EXPECT_NE(box.find(L"\"autobackup-1\" is missing"), std::wstring::npos) << Utf8FromWide(box);
    EXPECT_NE(box.find(L"its next run puts it back"), std::wstring::npos) << Utf8FromWide(box);
    EXPECT_EQ(box.find(L"as they were"), std::wstring::npos) << Utf8FromWide(box);

    // The next run takes the rotation back, then rotates as usual: the old
    // autobackup-3 ages out, no generation twice.
    FakeDock control;
    RecordingStatus status;
    const AutomaticBackupResult next = RunAutomaticBackup(dock, control, status);
    EXPECT_TRUE(next.kept);
    EXPECT_EQ(folder.ProfileTags(L"autobackup-1"), (Tags{"new", "new", "new"}));
    EXPECT_EQ(folder.ProfileTags(L"autobackup-2"), (Tags{"one", "one", "one"}));
    EXPECT_EQ(folder.ProfileTags(L"autobackup-3"), (Tags{"two", "two", "two"}));
    EXPECT_FALSE(AnyChangePending(dock));
    EXPECT_EQ(OursLeftIn(folder.Path()), Names{});
}

// ---- A delete is whole or not done.

// A dock folder with "work" (a file of the user's in it), or a dock under
// Program Files whose profile "both" is kept in both "profiles" folders.
enum class Place { OneFolder, BothFolders };

class DeleteScene {
public:
    explicit DeleteScene(Place place) {
        if (place == Place::BothFolders) {
            store_.emplace();
            return;
        }
        one_.emplace();
        one_->WriteProfile(L"work", "saved");
        one_->WriteProfile(L"gaming", "saved");
        WriteFileBytes(one_->Path() + L"profiles\\work\\notes.txt", "mine");
    }
    DockFolder Dock() const { return one_ ? one_->Dock() : store_->Folder().Dock(); }
    const wchar_t* Name() const { return one_ ? L"work" : L"both"; }
    std::vector<Tree> Trees() const {
        if (one_) return {TreeWithBytes(one_->Path())};
        return {TreeWithBytes(store_->Program()), TreeWithBytes(store_->PerUserCopy())};
    }
    std::vector<std::wstring> Roots() const {
        if (one_) return {one_->Path()};
        return {store_->Program(), store_->PerUserCopy()};
    }

private:
    std::optional<TempDockFolder> one_;
    std::optional<VirtualStoreScene> store_;
};

bool InVirtualStore(std::wstring_view path) { return path.find(L"VirtualStore") != std::wstring_view::npos; }

struct HeldDeleteCase {
    const char* what;
    Place place;
    Refusals refusals;
    Lines (*lines)(const DeleteScene& scene);
};

const HeldDeleteCase kHeldDeletes[] = {
    // Windows refuses to move a folder with a file held in it.
    {"a file held in the profile", Place::OneFolder,
     {[](std::wstring_view from, std::wstring_view) { return from.ends_with(L"\\work"); }},
     [](const DeleteScene&) { return Lines{Error(L"Could not delete profile!")}; }},
    {"the per-user copy's held, the program folder's already aside", Place::BothFolders,
     {[](std::wstring_view from, std::wstring_view) { return InVirtualStore(from) && from.ends_with(L"\\both"); }},
     [](const DeleteScene&) { return Lines{Error(L"Could not delete profile!")}; }},
    {"the shell refuses the move into the Recycle Bin", Place::OneFolder, {{}, true},
     [](const DeleteScene&) { return Lines{Error(L"Could not delete profile!")}; }},
};

class HeldDelete : public testing::TestWithParam<HeldDeleteCase> {};

TEST_P(HeldDelete, LeavesTheProfileWholeAndListed) {
    const HeldDeleteCase& c = GetParam();
    DeleteScene scene(c.place);
    const std::vector<Tree> before = scene.Trees();
    RecordingStatus status;
    {
        const RefusingDisk refusing(c.refusals);
        const QuickGiveUp quickly;
        DeleteProfile(scene.Dock(), scene.Name(), status);
    }
    EXPECT_EQ(status.lines, c.lines(scene));
    EXPECT_EQ(scene.Trees(), before);
    EXPECT_FALSE(AnyChangePending(scene.Dock()));
}

INSTANTIATE_TEST_SUITE_P(Table, HeldDelete, testing::ValuesIn(kHeldDeletes), NamedByWhat());

// Under Program Files: the per-user copy's folder is held, and taking the
// program folder's back is refused too. The profile is listed from the one
// folder left, the red line says where the other waits, and the next start
// puts it back.
TEST(HeldDelete, RefusedBothWaysIsToldAndTheNextStartPutsItBack) {
    DeleteScene scene(Place::BothFolders);
    const std::vector<Tree> before = scene.Trees();
    const DockFolder dock = scene.Dock();
    RecordingStatus status;
    {
        const RefusingDisk refusing({[](std::wstring_view from, std::wstring_view to) {
            return (InVirtualStore(from) && from.ends_with(L"\\both")) ||
                   (!InVirtualStore(from) && to.ends_with(L"\\both"));
        }});
        const QuickGiveUp quickly;
        DeleteProfile(dock, L"both", status);
    }
    ASSERT_EQ(status.lines.size(), 2u);
    EXPECT_TRUE(status.lines[0].text.starts_with(L"Could not take the rename back!")) << Utf8FromWide(status.lines[0].text);
    EXPECT_EQ(status.lines[1], Error(L"Could not delete profile!"));
    EXPECT_TRUE(AnyChangePending(dock));
    RecordingStatus start;
    ClearLeftoversAtStart(dock, start);
    EXPECT_EQ(start.lines, Lines{});
    EXPECT_EQ(scene.Trees(), before);
    EXPECT_FALSE(AnyChangePending(dock));
}

// Deleted, it lies in the Recycle Bin under its own name with everything in
// it; where the drive keeps none, it is gone for good and an olive line says
// so.
TEST(DeleteProfile, GoesToTheRecycleBinWholeOrSaysItIsGoneForGood) {
    for (const bool bin : {true, false}) {
        SCOPED_TRACE(bin ? "with a Recycle Bin" : "without one");
        DeleteScene scene(Place::OneFolder);
        RecordingStatus status;
        {
            const RefusingDisk refusing({{}, false, !bin});
            DeleteProfile(scene.Dock(), L"work", status);
        }
        Lines told{Success(L"1 profile deleted")};
        if (!bin)
            told.insert(told.begin(),
                        Notice(L"The profile \"work\" was deleted for good: its drive keeps no Recycle Bin."));
        EXPECT_EQ(status.lines, told);
        EXPECT_EQ(ListedProfiles(scene.Dock()), Names{L"gaming"});
        EXPECT_EQ(OursLeftIn(scene.Roots().front()), Names{});
    }
}

// ---- Every turn settles what a killed run left.

TEST(ChangeJournal, ATurnTakenOverFromAKilledRunSettlesItsChangeFirst) {
    TempDockFolder folder;
    folder.WriteProfile(L"work", "saved");
    const DockFolder dock = folder.Dock();
    folder.WriteProfile(L"gaming", "saved");
    // A rename of two folders cut off after the first had moved: the record
    // and that folder under its new name. The run held the turn and never
    // let go of it: a run that was killed leaves no turn's file, Windows
    // takes it away; a power cut leaves it on the disk.
    const Change rename{ChangeKind::Moves,
                        {{dock.Profiles(), L"work", L"job"}, {dock.Profiles(), L"gaming", L"games"}}};
    WriteFileBytes(dock.Written() + std::wstring(kChangeRecordPrefix) + L"0000000000000001", ChangeRecordText(rename));
    ASSERT_TRUE(::MoveFileW(dock.Profile(L"work").c_str(), dock.Profile(L"job").c_str()));
    WriteFileBytes(FolderTurnFile(dock), "");

    RecordingStatus status;
    Names seen;
    EXPECT_TRUE(RunInFolderTurn(dock, status, [&](StatusSink&) { seen = Sorted(ListedProfiles(dock)); }));
    EXPECT_EQ(seen, (Names{L"gaming", L"work"})) << "the operation ran before the change was taken back";
    EXPECT_FALSE(AnyChangePending(dock));
}

// A record names nothing but folders directly in the dock's "profiles"
// folders: any other is no record of ours, and touches nothing.
TEST(ChangeJournal, ARecordThatNamesAnythingElseIsNoRecord) {
    TempDockFolder folder;
    const DockFolder dock = folder.Dock();
    const std::wstring profiles = dock.Profiles();
    const Change kept{ChangeKind::Moves, {{profiles, L"a", L"b"}}, {{profiles, kTrashFolderName.data()}}};
    EXPECT_EQ(ChangeOfRecord(dock, ChangeRecordText(kept)), kept);
    const Change refused[] = {
        {ChangeKind::Moves, {{folder.Path(), L"a", L"b"}}},
        {ChangeKind::Moves, {{profiles, L"..", L"b"}}},
        {ChangeKind::Moves, {{profiles, L"a\\..\\..", L"b"}}},
        {ChangeKind::Moves, {}, {{profiles, L"work"}}},
        {ChangeKind::Delete, {{profiles, L"work", L"elsewhere"}}},
    };
    for (const Change& change : refused)
        EXPECT_EQ(ChangeOfRecord(dock, ChangeRecordText(change)), std::nullopt) << ChangeRecordText(change);
}
}  // namespace
