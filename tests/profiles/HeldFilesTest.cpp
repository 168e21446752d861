// Files that another program holds for a moment, laid out through the disk's
// calls as Windows answers them while a scanner or a sync client holds a
// file: the call fails with the error Windows gives, a number of times or
// for good, and the pauses between the tries are counted instead of slept.
// This also lays out what Wine cannot: a folder that Windows refuses to
// rename while a file in it is open.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "profiles/AutoBackup.h"
#include "profiles/ChangeJournal.h"
#include "profiles/Disk.h"
#include "profiles/KeptRestore.h"
#include "profiles/ProfileBackup.h"
#include "profiles/ProfileOperations.h"
#include "profiles/ProfileSwitch.h"
#include "support/CaseNames.h"
#include "support/FakeDock.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"

namespace {
using Lines = std::vector<StatusLine>;

// A rename is refused for its destination (a file held, replaced) or for
// its source (a file held, renamed; a folder with a file in it open).
enum class Call { Open, MoveOnto, MoveFrom, Delete, RemoveFolder, Shell };

// One path that another program holds: calls of one kind on a path that
// ends in pathEnd (a full path, or its end) fail with error, the next
// `times` of them (-1: every one). Each call on it, refused or not, takes
// tryMs on the test's clock (a scanner that checks every open makes each
// call slow). With letGoAfterMs, the holder lets go once the test's clock
// has run that long, however many calls it refused.
struct Hold {
    Call call;
    std::wstring pathEnd;
    DWORD error;
    int times;
    DWORD tryMs = 0;
    std::optional<DWORD> letGoAfterMs = std::nullopt;
};

// The system's calls, but for the holds; every pause is counted, none slept.
// The clock is the test's own: it moves by the pauses and by the held
// calls' tryMs, and by nothing else.
class HeldFiles {
public:
    explicit HeldFiles(std::vector<Hold> holds) : holds_(std::move(holds)), calls_(Calls()) {}

    std::vector<DWORD> pauses;
    static constexpr ULONGLONG kStartMs = 1'000'000;
    ULONGLONG nowMs = kStartMs;
    int Tries(Call call) const { return tries_[static_cast<int>(call)]; }
    DWORD PausedMs() const {
        DWORD total = 0;
        for (DWORD pause : pauses) total += pause;
        return total;
    }

private:
    // True when a hold fails this call (its error is set).
    bool Fails(Call call, const wchar_t* path) {
        ++tries_[static_cast<int>(call)];
        const std::wstring_view text(path);
        for (Hold& hold : holds_) {
            if (hold.call != call || !text.ends_with(hold.pathEnd)) continue;
            nowMs += hold.tryMs;
            if (hold.times == 0 || (hold.letGoAfterMs && nowMs - kStartMs >= *hold.letGoAfterMs)) continue;
            if (hold.times > 0) --hold.times;
            ::SetLastError(hold.error);
            return true;
        }
        return false;
    }
    DiskCalls Calls() {
        const DiskCalls system = DiskCalls::System();
        DiskCalls calls = system;
        calls.openFile = [this, system](const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                                        DWORD flags) {
            return Fails(Call::Open, path) ? INVALID_HANDLE_VALUE
                                           : system.openFile(path, access, share, disposition, flags);
        };
        calls.moveFile = [this, system](const wchar_t* from, const wchar_t* to, DWORD flags) {
            return Fails(Call::MoveOnto, to) || Fails(Call::MoveFrom, from) ? FALSE : system.moveFile(from, to, flags);
        };
        calls.deleteFile = [this, system](const wchar_t* path) {
            return Fails(Call::Delete, path) ? FALSE : system.deleteFile(path);
        };
        calls.removeFolder = [this, system](const wchar_t* path) {
            return Fails(Call::RemoveFolder, path) ? FALSE : system.removeFolder(path);
        };
        calls.shellFileOperation = [this, system](SHFILEOPSTRUCTW& operation) {
            if (!Fails(Call::Shell, operation.pFrom)) return system.shellFileOperation(operation);
            // The user's answer to the shell's question is told by its flag.
            const DWORD error = ::GetLastError();
            operation.fAnyOperationsAborted = error == ERROR_CANCELLED;
            return static_cast<int>(error);
        };
        calls.now = [this] { return nowMs; };
        calls.pause = [this](DWORD ms) {
            pauses.push_back(ms);
            nowMs += ms;
        };
        return calls;
    }

    std::vector<Hold> holds_;
    int tries_[6] = {};
    ScopedDiskCalls calls_;
};

struct ErrorCase {
    const char* what;
    DWORD error;
    bool mayBeHeld;
};

const ErrorCase kErrors[] = {
    {"sharing violation", ERROR_SHARING_VIOLATION, true},
    {"lock violation", ERROR_LOCK_VIOLATION, true},
    {"access denied", ERROR_ACCESS_DENIED, true},
    {"a folder whose delete is pending", ERROR_DIR_NOT_EMPTY, true},
    {"not found", ERROR_FILE_NOT_FOUND, false},
    {"path not found", ERROR_PATH_NOT_FOUND, false},
    {"disk full", ERROR_DISK_FULL, false},
    {"handle disk full", ERROR_HANDLE_DISK_FULL, false},
    {"name too long", ERROR_FILENAME_EXCED_RANGE, false},
    {"already exists", ERROR_ALREADY_EXISTS, false},
    {"write protected", ERROR_WRITE_PROTECT, false},
};

class HeldFileErrors : public testing::TestWithParam<ErrorCase> {};

// A rename onto a live file during a restore fails once with the error: it
// is tried again only when waiting may mend it.
TEST_P(HeldFileErrors, OnlyWhatAnotherProgramsHoldCanCauseIsTriedAgain) {
    const ErrorCase& c = GetParam();
    EXPECT_EQ(MayBeHeldByAnother(c.error), c.mayBeHeld);

    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    HeldFiles held({{Call::MoveOnto, L"\\Settings.xml", c.error, 1}});
    RecordingStatus status;
    const bool restored = RestoreProfile(folder.Dock(), L"work", RestoreScopeOfIndex(2), status);

    EXPECT_EQ(restored, c.mayBeHeld);
    EXPECT_EQ(held.pauses.size(), c.mayBeHeld ? 1u : 0u);
    EXPECT_EQ(folder.LiveTags()[2], c.mayBeHeld ? "saved" : "live");
    EXPECT_EQ(OursLeftIn(folder.Path()), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(Table, HeldFileErrors, testing::ValuesIn(kErrors), NamedByWhat());

TEST(HeldFiles, NoPauseWhereEveryCallWorksAtOnce) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    HeldFiles held({});
    FakeDock dock(kNeverRunning);
    RecordingStatus status;
    for (int run = 0; run < 4; ++run) RunAutomaticBackup(folder.Dock(), dock, status);
    BackupProfile(folder.Dock(), L"work", status);
    BackupProfile(folder.Dock(), L"work", status);
    EXPECT_TRUE(RestoreProfile(folder.Dock(), L"autobackup-3", RestoreScopeOfIndex(2), status));
    EXPECT_EQ(SwitchToProfile(folder.Dock(), L"work", RestoreScopeOfIndex(2), dock, status), SwitchResult::Switched);
    DeleteProfile(folder.Dock(), L"work", status);
    DeleteProfile(folder.Dock(), L"autobackup-1", status);

    EXPECT_EQ(held.pauses, std::vector<DWORD>{});
    Lines errors;
    for (const StatusLine& line : status.lines)
        if (line.kind == StatusLine::Kind::Error) errors.push_back(line);
    EXPECT_EQ(errors, Lines{});
}

// The pauses start short and grow; a file held for a while costs only what
// it was held for, rounded up to the pause that outlasted it.
TEST(HeldFiles, PausesGrowFromAFewMilliseconds) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    HeldFiles held({{Call::MoveOnto, L"\\Settings.xml", ERROR_ACCESS_DENIED, 12}});
    RecordingStatus status;

    EXPECT_TRUE(RestoreProfile(folder.Dock(), L"work", RestoreScopeOfIndex(2), status));
    ASSERT_EQ(held.pauses.size(), 12u);
    EXPECT_LE(held.pauses.front(), 5u);
    for (size_t i = 1; i < held.pauses.size(); ++i) EXPECT_GE(held.pauses[i], held.pauses[i - 1]);
    EXPECT_GE(held.PausedMs(), 1000u) << "a second's hold is waited out";
    EXPECT_LT(held.PausedMs(), kHeldFileWaitMs);
}

// Held for good: each operation waits kHeldFileWaitMs in all, however many
// held files it meets, then reports as before, with nothing of ours left.
struct BoundCase {
    const char* what;
    std::vector<Hold> holds;
    void (*operation)(const TempDockFolder& folder, RecordingStatus& status);
    Lines lines;
};

void Restore(const TempDockFolder& folder, RecordingStatus& status) {
    RestoreProfile(folder.Dock(), L"work", RestoreScopeOfIndex(2), status);
}
void Backup(const TempDockFolder& folder, RecordingStatus& status) { BackupProfile(folder.Dock(), L"work", status); }
void BackupNew(const TempDockFolder& folder, RecordingStatus& status) {
    BackupProfile(folder.Dock(), L"new", status);
}
void Delete(const TempDockFolder& folder, RecordingStatus& status) { DeleteProfile(folder.Dock(), L"work", status); }
void AutomaticRun(const TempDockFolder& folder, RecordingStatus& status) {
    FakeDock dock(kNeverRunning);
    RunAutomaticBackup(folder.Dock(), dock, status);
}

// Every live file held for good by a scanner, each try taking tryMs, and
// more holds besides; what a restore then says.
std::vector<Hold> EveryLiveFileHeld(DWORD tryMs = 0, std::vector<Hold> more = {}) {
    for (const wchar_t* file : {L"\\DockItems.xml", L"\\DockletsData.xml", L"\\Settings.xml"})
        more.push_back({Call::MoveOnto, file, ERROR_ACCESS_DENIED, -1, tryMs});
    return more;
}
const std::wstring kAccessRefused =
    L"Windows refused access to it: another program may hold it (or a file in it) open, or writing in that folder is "
    L"not allowed.";
const Lines kNoFileRestored = {Error(L"Restore of DockItems.xml failed!"),
                               Error(L"Restore of DockletsData.xml failed!"),
                               Error(L"Restore of Settings.xml failed!")};

const BoundCase kBounds[] = {
    {"restore, every live file held by a scanner",
     EveryLiveFileHeld(),
     Restore,
     kNoFileRestored},
    {"restore, a saved file being written",
     {{Call::Open, L"work\\Settings.xml", ERROR_SHARING_VIOLATION, -1}},
     Restore,
     {Error(L"Restore of Settings.xml failed!")}},
    {"backup over a profile, its folder refused its move as Windows refuses it with a saved file held",
     {{Call::MoveFrom, L"profiles\\work", ERROR_ACCESS_DENIED, -1}},
     Backup,
     {Error(L"The folder \"{dock}profiles\\work\" could not be renamed: " + kAccessRefused),
      Error(L"The profile \"work\" was not changed.")}},
    {"backup over a profile, a live file a sync client writes",
     {{Call::Open, L"dock\\DockItems.xml", ERROR_SHARING_VIOLATION, -1}},
     Backup,
     {Error(L"Backup of DockItems.xml failed!"),
      Error(L"The file \"{dock}DockItems.xml\" could not be copied: another program holds it open (a virus scanner or "
            L"a sync client, say)."),
      Error(L"The profile \"work\" was not changed.")}},
    {"backup under a new name, its folder refused its name as Windows refuses it with a file open",
     {{Call::MoveOnto, L"\\new", ERROR_ACCESS_DENIED, -1}},
     BackupNew,
     {Error(L"Backup failed!")}},
    {"delete, the shell meets a held file",
     {{Call::Shell, L"work", ERROR_SHARING_VIOLATION, -1}},
     Delete,
     {Error(L"Could not delete profile!")}},
};

// A dock folder with live files, the profile "work" and three generations
// of the automatic run, on which a row of a table runs its operation with
// its holds in place.
class HeldOperation : public testing::TestWithParam<BoundCase> {
protected:
    HeldOperation() {
        folder.WriteLiveFiles("live");
        folder.WriteProfile(L"work", "saved");
        folder.WriteGenerations({"one", "two", "three"});
    }
    // Runs the row's operation and checks that it reports as the row says;
    // the holds stay in place until the test ends.
    void RunOperation() {
        const BoundCase& c = GetParam();
        held.emplace(c.holds);
        RecordingStatus status;
        c.operation(folder, status);
        // A line may name a folder in the dock folder, written "{dock}".
        Lines expected = c.lines;
        for (StatusLine& line : expected)
            for (std::size_t at; (at = line.text.find(L"{dock}")) != std::wstring::npos;)
                line.text.replace(at, 6, folder.Path());
        // A folder of ours may be named after this process, written "{pid}".
        for (StatusLine& line : expected)
            for (std::size_t at; (at = line.text.find(L"{pid}")) != std::wstring::npos;)
                line.text.replace(at, 5, std::to_wstring(::GetCurrentProcessId()));
        EXPECT_EQ(status.lines, expected);
    }
    TempDockFolder folder;
    std::optional<HeldFiles> held;
};

class HeldForGood : public HeldOperation {};

TEST_P(HeldForGood, WaitsAtMostTheOperationsTimeThenReportsAsBefore) {
    const Tree profilesBefore = TreeWithBytes(folder.Dock().Profiles());
    RunOperation();

    // The clean-up of a temporary copy or folder nobody holds takes no pause.
    EXPECT_EQ(held->PausedMs(), kHeldFileWaitMs);
    EXPECT_EQ(TreeWithBytes(folder.Dock().Profiles()), profilesBefore);
    if (GetParam().operation != Restore) {
        EXPECT_EQ(folder.LiveTags(), (std::vector<std::string>{"live", "live", "live"}));
    }
    EXPECT_EQ(OursLeftIn(folder.Path()), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(Table, HeldForGood, testing::ValuesIn(kBounds), NamedByWhat());

// A backup over a profile refused at once, by an error no waiting mends:
// the reading of a live file, the profile's move aside, or the new set's
// move into the profile's name (once: the move back works). The profile
// keeps its earlier set, byte for byte, and the lines say which file or
// folder, why, and that the profile was not changed.
const StatusLine kWorkNotChanged = Error(L"The profile \"work\" was not changed.");
const BoundCase kBackupRefusals[] = {
    {"a live file refused its reading",
     {{Call::Open, L"dock\\Settings.xml", ERROR_FILENAME_EXCED_RANGE, -1}},
     Backup,
     {Error(L"Backup of Settings.xml failed!"),
      Error(L"The file \"{dock}Settings.xml\" could not be copied: its path is too long."), kWorkNotChanged}},
    {"the profile refused its move aside",
     {{Call::MoveFrom, L"profiles\\work", ERROR_WRITE_PROTECT, -1}},
     Backup,
     {Error(L"The folder \"{dock}profiles\\work\" could not be renamed: the disk is write-protected."),
      kWorkNotChanged}},
    {"the new set refused the profile's name",
     {{Call::MoveOnto, L"profiles\\work", ERROR_WRITE_PROTECT, 1}},
     Backup,
     {Error(L"The folder \"{dock}profiles\\work\" could not be renamed: the disk is write-protected."),
      kWorkNotChanged}},
};

class RefusedBackup : public HeldOperation {};

TEST_P(RefusedBackup, LeavesTheProfileAsItWasAndSaysSo) {
    const Tree profilesBefore = TreeWithBytes(folder.Dock().Profiles());
    RunOperation();

    EXPECT_EQ(held->PausedMs(), 0u);
    EXPECT_EQ(TreeWithBytes(folder.Dock().Profiles()), profilesBefore);
    EXPECT_FALSE(AnyChangePending(folder.Dock()));
    EXPECT_EQ(OursLeftIn(folder.Path()), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedBackup, testing::ValuesIn(kBackupRefusals), NamedByWhat());

// The automatic run's folder renames, which Windows refuses while a file in
// the folder is open (a scanner reading a generation): for a while, then let
// go; or for the whole run.
class HeldGenerations : public testing::Test {
protected:
    void SetUp() override {
        folder_.WriteLiveFiles("new");
        folder_.WriteGenerations({"one", "two", "three"});
    }
    Lines Run() {
        FakeDock dock(kNeverRunning);
        RecordingStatus status;
        RunAutomaticBackup(folder_.Dock(), dock, status);
        return status.lines;
    }
    using Tags = std::vector<std::string>;
    TempDockFolder folder_;
};

TEST_F(HeldGenerations, AFolderRefusedItsRenameForAWhileMovesOnAfterAll) {
    HeldFiles held({{Call::MoveFrom, L"\\autobackup-3", ERROR_ACCESS_DENIED, 8}});
    EXPECT_EQ(Run(), Lines{Success(L"Backup \"autobackup-1\" succeeded.")});
    EXPECT_EQ(folder_.ProfileTags(L"autobackup-1"), (Tags{"new", "new", "new"}));
    EXPECT_EQ(folder_.ProfileTags(L"autobackup-2"), (Tags{"one", "one", "one"}));
    EXPECT_EQ(folder_.ProfileTags(L"autobackup-3"), (Tags{"two", "two", "two"}));
    EXPECT_EQ(held.pauses.size(), 8u);
    EXPECT_EQ(OursLeftIn(folder_.Path()), std::vector<std::wstring>{});
}

// autobackup-2 refuses to move on for the whole run; autobackup-3, moved
// aside first, must come back, and the folder it lies in is held a moment
// then too: taking the rename back has short tries of its own, though the
// run's time is spent.
TEST_F(HeldGenerations, AFolderRefusedItsRenameForTheWholeRunCostsNoGeneration) {
    const Tree profilesBefore = TreeWithBytes(folder_.Dock().Profiles());
    HeldFiles held({{Call::MoveFrom, L"\\autobackup-2", ERROR_ACCESS_DENIED, -1},
                    {Call::MoveFrom, L"\\~autobackup-old", ERROR_SHARING_VIOLATION, 3}});
    EXPECT_EQ(Run(), Lines{Error(L"Backup failed!")});
    EXPECT_EQ(TreeWithBytes(folder_.Dock().Profiles()), profilesBefore) << "a generation moved or changed";
    EXPECT_EQ(held.PausedMs(), kHeldFileWaitMs + 2 + 4 + 8);
    EXPECT_EQ(OursLeftIn(folder_.Path()), std::vector<std::wstring>{});
}

// The shell's delete: where it tells the file in use without asking (Wine),
// it is tried again; a user who cancelled its question is not asked again.
TEST(HeldFiles, TheShellsDeleteIsTriedAgainUnlessTheUserCancelled) {
    for (const DWORD error : {DWORD{ERROR_SHARING_VIOLATION}, DWORD{ERROR_CANCELLED}}) {
        TempDockFolder folder;
        folder.WriteProfile(L"work", "saved");
        HeldFiles held({{Call::Shell, L"work", error, 3}});
        RecordingStatus status;
        DeleteProfile(folder.Dock(), L"work", status);

        const bool cancelled = error == ERROR_CANCELLED;
        EXPECT_EQ(status.lines, Lines{cancelled ? Error(L"Could not delete profile!") : Success(L"1 profile deleted")});
        EXPECT_EQ(held.Tries(Call::Shell), cancelled ? 1 : 4);
        EXPECT_EQ(FolderExists(folder.Dock().Profile(L"work")), cancelled);
    }
}

// The switch's message box says why a file could not be replaced when
// another program held it to the end, and that trying again usually works.
TEST(HeldFiles, TheSwitchSaysThatAnotherProgramKeptAFileOpen) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    HeldFiles held({{Call::MoveOnto, folder.Dock().LiveFileToWrite(L"Settings.xml"), ERROR_ACCESS_DENIED, -1}});
    FakeDock dock(kNeverRunning);
    RecordingStatus status;
    EXPECT_EQ(SwitchToProfile(folder.Dock(), L"work", RestoreScopeOfIndex(2), dock, status),
              SwitchResult::RestoreFailed);
    EXPECT_EQ(status.lines.back(),
              Message(L"The profile \"work\" was not restored completely:\nRestore of Settings.xml failed!\n"
                      L"Tessarine has been started.\nAnother program (a virus scanner or a sync client, say) kept a "
                      L"file open. Trying again in a moment usually works."));
    EXPECT_EQ(folder.LiveTags(), (std::vector<std::string>{"saved", "saved", "live"}));
    EXPECT_EQ(folder.ProfileTags(L"before-switch"), (std::vector<std::string>{"live", "live", "live"}));
    EXPECT_EQ(held.PausedMs(), kHeldFileWaitMs);
}

// The keep and the restore of one switch share its time: the keep waits a
// while for a live file being written, the restore for good for another.
TEST(HeldFiles, TheKeepAndTheRestoreOfOneSwitchShareItsTime) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    HeldFiles held({{Call::Open, folder.Dock().LiveFile(L"DockItems.xml"), ERROR_SHARING_VIOLATION, 10},
                    {Call::MoveOnto, folder.Dock().LiveFileToWrite(L"Settings.xml"), ERROR_ACCESS_DENIED, -1}});
    FakeDock dock(kNeverRunning);
    RecordingStatus status;
    EXPECT_EQ(SwitchToProfile(folder.Dock(), L"work", RestoreScopeOfIndex(2), dock, status),
              SwitchResult::RestoreFailed);
    EXPECT_EQ(held.PausedMs(), kHeldFileWaitMs);
    EXPECT_EQ(folder.ProfileTags(L"before-switch"), (std::vector<std::string>{"live", "live", "live"}));
    EXPECT_EQ(folder.LiveTags(), (std::vector<std::string>{"saved", "saved", "live"}));
    EXPECT_EQ(OursLeftIn(folder.Path()), std::vector<std::wstring>{});
}
// The keep waits nearly all of the operation's time for a live file a sync
// client writes, which it gets in the end; then the restore meets a live
// file a scanner holds for good. Whoever runs the keep and the restore
// together, they share one deadline: the user waits as long as for one
// operation, not for two.
struct SharedDeadlineCase {
    const char* what;
    void (*run)(const TempDockFolder& folder, RecordingStatus& status);
};

const SharedDeadlineCase kSharedDeadlines[] = {
    {"a switch",
     [](const TempDockFolder& folder, RecordingStatus& status) {
         FakeDock dock(kNeverRunning);
         SwitchToProfile(folder.Dock(), L"work", RestoreScopeOfIndex(2), dock, status);
     }},
    {"the window's restore",
     [](const TempDockFolder& folder, RecordingStatus& status) {
         FakeDock dock(kNeverRunning);
         RestoreAndStartDock(folder.Dock(), L"work", RestoreScopeOfIndex(2), dock, status);
     }},
};

class SharedDeadline : public testing::TestWithParam<SharedDeadlineCase> {};

TEST_P(SharedDeadline, TheKeepAndTheRestoreTogetherWaitNoLongerThanOneOperation) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    HeldFiles held({{Call::Open, folder.Dock().LiveFile(L"DockItems.xml"), ERROR_SHARING_VIOLATION, -1, 0,
                     kHeldFileWaitMs - 100},
                    {Call::MoveOnto, folder.Dock().LiveFileToWrite(L"Settings.xml"), ERROR_ACCESS_DENIED, -1}});
    RecordingStatus status;
    GetParam().run(folder, status);

    EXPECT_EQ(held.PausedMs(), kHeldFileWaitMs);
    EXPECT_EQ(folder.ProfileTags(L"before-switch"), (std::vector<std::string>{"live", "live", "live"}));
    EXPECT_EQ(folder.LiveTags(), (std::vector<std::string>{"saved", "saved", "live"}));
    EXPECT_EQ(OursLeftIn(folder.Path()), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(Table, SharedDeadline, testing::ValuesIn(kSharedDeadlines), NamedByWhat());

// A scanner that checks every open makes each try slow: the time the tries
// take counts too, so the operation still ends about four seconds after the
// first refusal by the clock, and reports as before.
const BoundCase kSlowTries[] = {
    {"restore, every live file held, each try 150 ms",
     EveryLiveFileHeld(150),
     Restore,
     kNoFileRestored},
    {"backup over a profile, a saved file being read, each try 150 ms",
     {{Call::MoveFrom, L"profiles\\work", ERROR_SHARING_VIOLATION, -1, 150}},
     Backup,
     {Error(L"The folder \"{dock}profiles\\work\" could not be renamed: another program holds it open (a virus "
            L"scanner or a sync client, say)."),
      Error(L"The profile \"work\" was not changed.")}},
    {"delete, the shell's delete refusing, each try 150 ms",
     {{Call::Shell, L"work", ERROR_ACCESS_DENIED, -1, 150}},
     Delete,
     {Error(L"Could not delete profile!")}},
    {"automatic run, a generation refused its rename, each try 150 ms",
     {{Call::MoveFrom, L"\\autobackup-1", ERROR_ACCESS_DENIED, -1, 150}},
     AutomaticRun,
     {Error(L"Backup failed!")}},
};

class SlowTries : public HeldOperation {};

TEST_P(SlowTries, TheOperationEndsOnTheClockCountingItsCalls) {
    RunOperation();
    EXPECT_LE(held->nowMs - HeldFiles::kStartMs, kHeldFileWaitMs + 500) << "pauses: " << held->pauses.size();
}

INSTANTIATE_TEST_SUITE_P(Table, SlowTries, testing::ValuesIn(kSlowTries), NamedByWhat());

// What a failed step leaves to take back or remove, several steps of it,
// held for good too: all of that clean-up shares one short budget, which
// the operation's own time being spent does not take away.
const BoundCase kCleanUps[] = {
    {"restore, every live file held and every temporary copy of ours too",
     EveryLiveFileHeld(0, {{Call::Delete, L".partial", ERROR_SHARING_VIOLATION, -1}}),
     Restore,
     kNoFileRestored},
    {"backup over a profile, its folder refused its move and every file of the new set its removal",
     {{Call::MoveFrom, L"profiles\\work", ERROR_ACCESS_DENIED, -1},
      {Call::Delete, L"\\DockItems.xml", ERROR_SHARING_VIOLATION, -1},
      {Call::Delete, L"\\DockletsData.xml", ERROR_SHARING_VIOLATION, -1},
      {Call::Delete, L"\\Settings.xml", ERROR_SHARING_VIOLATION, -1}},
     Backup,
     // The new set stays under its name of ours until the next turn
     // removes it; the profile keeps its earlier set meanwhile.
     {Error(L"The folder \"{dock}profiles\\~backup-new-{pid}\" of this program could not be removed; the program "
            L"removes it at its next start or operation."),
      Error(L"The folder \"{dock}profiles\\work\" could not be renamed: " + kAccessRefused),
      Error(L"The profile \"work\" was not changed.")}},
    {"automatic run, a generation refused, the undo of the rename before it and the new one's folder too",
     {{Call::MoveFrom, L"\\autobackup-1", ERROR_ACCESS_DENIED, -1},
      {Call::MoveFrom, L"\\~autobackup-old", ERROR_SHARING_VIOLATION, -1},
      {Call::RemoveFolder, L"\\~autobackup-new", ERROR_SHARING_VIOLATION, -1}},
     AutomaticRun,
     // The generation moved aside stays there until the next run takes it
     // back, and the new one is not removed meanwhile.
     {Error(L"Could not take the rename back! \"{dock}profiles\\~autobackup-old\" should be "
            L"\"{dock}profiles\\autobackup-3\" again; the program takes it back at its next start or operation."),
      Error(L"Backup failed!")}},
};

class HeldCleanUps : public HeldOperation {};

TEST_P(HeldCleanUps, ShareOneShortBudgetForTheWholeOperation) {
    RunOperation();
    EXPECT_EQ(held->PausedMs(), kHeldFileWaitMs + kCleanUpWaitMs);
}

INSTANTIATE_TEST_SUITE_P(Table, HeldCleanUps, testing::ValuesIn(kCleanUps), NamedByWhat());

// Nobody can hold a file that does not exist yet: a new temporary file of
// ours refused with access denied is a folder that may not be written
// (Windows' controlled folder access refuses exactly this). No wait, and
// the red lines say so.
struct RefusedCase {
    const char* what;
    void (*operation)(const TempDockFolder& folder, RecordingStatus& status);
    const wchar_t* failed;  // the start of each file's red line; none when it stops before them
    std::wstring (*refusedFolder)(const DockFolder& dock);
    const wchar_t* outcome = nullptr;  // the line after, when there is one
};

std::wstring WithoutSeparator(std::wstring folder) {
    if (folder.ends_with(L'\\')) folder.pop_back();
    return folder;
}
std::wstring ProfilesFolder(const DockFolder& dock) { return WithoutSeparator(dock.Profiles()); }
std::wstring LiveFolder(const DockFolder& dock) { return WithoutSeparator(dock.Written()); }

const RefusedCase kRefused[] = {
    // It notes the swap of the profile's folders before it copies anything.
    {"backup over a profile", Backup, nullptr, LiveFolder, L"The profile \"work\" was not changed."},
    {"backup under a new name", BackupNew, L"Backup of ", ProfilesFolder, L"The profile \"new\" was not made."},
    {"restore", Restore, L"Restore of ", LiveFolder},
    // It notes what it will change before it copies anything, beside the
    // dock's files: refused there, it stops at once.
    {"automatic run", AutomaticRun, nullptr, LiveFolder},
};

class WritingRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(WritingRefused, FailsAtOnceAndSaysTheFolderMayNotBeWritten) {
    const RefusedCase& c = GetParam();
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    HeldFiles held({{Call::Open, L".partial", ERROR_ACCESS_DENIED, -1}});
    RecordingStatus status;
    // An operation around it, as a caller that tells why in a box of its own
    // has: the operations inside join it and it keeps their record.
    const HeldFileWaits run;
    c.operation(folder, status);
    EXPECT_TRUE(run.WritingRefused());
    EXPECT_FALSE(run.FileStayedHeld());

    Lines expected;
    for (const wchar_t* file : {L"DockItems.xml", L"DockletsData.xml", L"Settings.xml"})
        if (c.failed) expected.push_back(Error(c.failed + std::wstring(file) + L" failed!"));
    expected.push_back(
        Error(L"Windows does not let this program write in the folder \"" + c.refusedFolder(folder.Dock()) + L"\"."));
    if (c.outcome) expected.push_back(Error(c.outcome));
    EXPECT_EQ(status.lines, expected);
    EXPECT_EQ(held.pauses, std::vector<DWORD>{});
    EXPECT_EQ(folder.LiveTags(), (std::vector<std::string>{"live", "live", "live"}));
    EXPECT_EQ(OursLeftIn(folder.Path()), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(Table, WritingRefused, testing::ValuesIn(kRefused), NamedByWhat());

// A scanner opens the fresh file the moment it is written, sharing all as
// scanners do: our own brief open of it to flush it must not wait for it.
TEST(HeldFiles, AFileOfOursOpenedAgainForAMomentLetsAScannerRead) {
    TempDockFolder folder;
    const std::wstring path = folder.Path() + L"fresh.lnk";
    HeldFiles held({});
    HANDLE scanner = INVALID_HANDLE_VALUE;
    const bool written = WriteFileInPlace(
        path,
        [&](const std::wstring& temporary) {
            WriteFileBytes(temporary, "fresh");
            scanner = ::CreateFileW(temporary.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
            return scanner != INVALID_HANDLE_VALUE;
        },
        ExistingFile::Fail);
    if (scanner != INVALID_HANDLE_VALUE) ::CloseHandle(scanner);

    EXPECT_TRUE(written);
    EXPECT_EQ(held.pauses, std::vector<DWORD>{});
    EXPECT_EQ(ReadFileBytes(path), std::optional<std::string>("fresh"));
}
}  // namespace
