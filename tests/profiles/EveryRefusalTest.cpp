// Every operation that changes several folders at once, tested the way
// storage engines test their I/O: each call the operation makes to the disk
// refused in turn, then each pair of calls (a step and a call of its undo or
// clean-up), and separately the disk gone after each call (a cut). After
// every run: the profiles are whole, each under one listed name, either as
// they were before or as the operation leaves them when it works; nothing of
// the user's is lost; what the operation said is true of the disk; and after
// the next start, or the next operation in the folder's turn, no record and
// no working folder of ours is left.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/Text.h"
#include "profiles/AutoBackup.h"
#include "profiles/BeforeSwitch.h"
#include "profiles/ChangeJournal.h"
#include "profiles/Disk.h"
#include "profiles/FolderLock.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileBackup.h"
#include "profiles/ProfileOperations.h"
#include "profiles/ProfileRename.h"
#include "support/FakeDock.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"
#include "support/VirtualStoreScene.h"

namespace {
// The disk's calls, counted; the ones the plan names fail with an error that
// no waiting mends, and from cutFrom on every call fails as on a disk that is
// gone. The clock only moves by the pauses of the waits, so a run spends no
// time waiting.
class FaultyDisk {
public:
    struct Plan {
        std::set<int> refused;
        int cutFrom = 0;  // none when 0
    };

    explicit FaultyDisk(Plan plan) : plan_(std::move(plan)), scoped_(Calls()) { current_ = this; }
    ~FaultyDisk() { current_ = nullptr; }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;
    // Whether the disk in use is gone by now: what a run then says is read
    // by nobody.
    static bool Gone() { return current_ && current_->plan_.cutFrom && current_->Made() >= current_->plan_.cutFrom; }
    int Made() const noexcept { return static_cast<int>(steps_.size()); }
    // Whether each call made, in order, was a step of the operation: a
    // folder renamed, which its undo would take back, or the record of the
    // change put in place, which its clean-up would remove.
    const std::vector<bool>& Steps() const noexcept { return steps_; }

private:
    // Counts the call; true, with the error set, when it is to fail.
    bool Fails(bool step = false) {
        steps_.push_back(step);
        const int made_ = Made();
        if (plan_.cutFrom && made_ >= plan_.cutFrom) {
            ::SetLastError(ERROR_NOT_READY);
            return true;
        }
        if (plan_.refused.contains(made_)) {
            ::SetLastError(ERROR_WRITE_PROTECT);
            return true;
        }
        return false;
    }

    DiskCalls Calls() {
        const DiskCalls system = DiskCalls::System();
        DiskCalls calls = system;
        calls.now = [this] { return clock_; };
        calls.pause = [this](DWORD ms) { clock_ += ms; };
        calls.openFile = [this, system](const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                                        DWORD flags) {
            return Fails() ? INVALID_HANDLE_VALUE : system.openFile(path, access, share, disposition, flags);
        };
        calls.moveFile = [this, system](const wchar_t* from, const wchar_t* to, DWORD flags) {
            const DWORD attributes = ::GetFileAttributesW(from);
            const bool step = (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) ||
                              std::wstring_view(to).find(kChangeRecordPrefix) != std::wstring_view::npos;
            return Fails(step) ? FALSE : system.moveFile(from, to, flags);
        };
        calls.deleteFile = [this, system](const wchar_t* path) { return Fails() ? FALSE : system.deleteFile(path); };
        calls.removeFolder = [this, system](const wchar_t* path) {
            return Fails() ? FALSE : system.removeFolder(path);
        };
        calls.shellFileOperation = [this, system](SHFILEOPSTRUCTW& operation) {
            return Fails() ? static_cast<int>(ERROR_WRITE_PROTECT) : system.shellFileOperation(operation);
        };
        calls.createFolder = [this, system](const wchar_t* path) {
            return Fails() ? FALSE : system.createFolder(path);
        };
        calls.getAttributes = [this, system](const wchar_t* path) {
            return Fails() ? INVALID_FILE_ATTRIBUTES : system.getAttributes(path);
        };
        calls.setAttributes = [this, system](const wchar_t* path, DWORD attributes) {
            return Fails() ? FALSE : system.setAttributes(path, attributes);
        };
        calls.findFirst = [this, system](const wchar_t* pattern, WIN32_FIND_DATAW& found) {
            return Fails() ? INVALID_HANDLE_VALUE : system.findFirst(pattern, found);
        };
        calls.findNext = [this, system](HANDLE search, WIN32_FIND_DATAW& found) {
            return Fails() ? FALSE : system.findNext(search, found);
        };
        return calls;
    }

    static inline const FaultyDisk* current_ = nullptr;
    Plan plan_;
    std::vector<bool> steps_;
    ULONGLONG clock_ = 0;
    ScopedDiskCalls scoped_;
};

// A dock folder laid out for one operation: the folders to compare before
// and after, and the operation itself, which says whether it told the user
// that it worked.
class Scene {
public:
    virtual ~Scene() = default;
    virtual DockFolder Dock() const = 0;
    // Every folder the operation may change, each ending in a separator.
    virtual std::vector<std::wstring> Roots() const = 0;
    virtual bool Run(RecordingStatus& status) = 0;
};

// What a dock folder holds besides the live files: the profile "work" with a
// file of the user's and "gaming"; the automatic generations with a note of
// the user's in the newest; or "work" and an earlier "before-switch".
enum class Holds { Profiles, Generations, EarlierKeep };

// Where the one-folder scenes lie: on the small memory disk that full-disk.sh
// mounts when it runs this test (TPM_FULL_DISK_FOLDER), whose flushes cost
// nothing, else under the temporary folder.
std::wstring SceneRoot() {
    wchar_t root[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"TPM_FULL_DISK_FOLDER", root, MAX_PATH);
    return length == 0 || length >= MAX_PATH - 1 ? std::wstring() : std::wstring(root) + L"\\";
}

class OneFolderScene : public Scene {
public:
    OneFolderScene(Holds holds, std::function<bool(const DockFolder&, RecordingStatus&)> run)
        : folder_(L"dock", SceneRoot()), run_(std::move(run)) {
        folder_.WriteLiveFiles("live");
        switch (holds) {
        case Holds::Profiles:
            for (const wchar_t* name : {L"work", L"gaming"}) folder_.WriteProfile(name, "saved");
            WriteFileBytes(folder_.Path() + L"profiles\\work\\notes.txt", "mine");
            break;
        case Holds::Generations:
            folder_.WriteGenerations({"one", "two", "three"});
            WriteFileBytes(folder_.Path() + L"profiles\\autobackup-1\\note.txt", "kept along");
            break;
        case Holds::EarlierKeep:
            folder_.WriteProfile(L"work", "saved");
            folder_.WriteProfile(L"before-switch", "earlier");
            break;
        }
    }
    DockFolder Dock() const override { return folder_.Dock(); }
    std::vector<std::wstring> Roots() const override { return {folder_.Path()}; }
    bool Run(RecordingStatus& status) override { return run_(Dock(), status); }

private:
    TempDockFolder folder_;
    std::function<bool(const DockFolder&, RecordingStatus&)> run_;
};

class ProgramFilesScene : public Scene {
public:
    explicit ProgramFilesScene(std::function<bool(const DockFolder&, RecordingStatus&)> run) : run_(std::move(run)) {}
    DockFolder Dock() const override { return scene_.Folder().Dock(); }
    std::vector<std::wstring> Roots() const override { return {scene_.Program(), scene_.PerUserCopy()}; }
    bool Run(RecordingStatus& status) override { return run_(Dock(), status); }

private:
    VirtualStoreScene scene_;
    std::function<bool(const DockFolder&, RecordingStatus&)> run_;
};

bool Told(const RecordingStatus& status, const std::wstring& line) {
    return std::find(status.lines.begin(), status.lines.end(), Success(line)) != status.lines.end();
}

bool Rename(const DockFolder& dock, const wchar_t* from, const wchar_t* to, RecordingStatus& status) {
    return RenameProfile(dock, from, to, {}, status) == RenameResult::Renamed;
}

bool Delete(const DockFolder& dock, const wchar_t* name, RecordingStatus& status) {
    DeleteProfile(dock, name, status);
    return Told(status, L"1 profile deleted");
}

// The backup over "work" tells which set the profile holds after it: the
// new one, whole ("succeeded", or "holds the new files" while the earlier
// set waits to be removed); the earlier one, byte for byte ("not changed");
// or, where a step and its undo were both refused, that it failed, which the
// next turn settles as the record says.
bool BackupOverWork(const DockFolder& dock, RecordingStatus& status) {
    const std::wstring work = dock.Profile(L"work") + L"\\";
    const Tree before = TreeWithBytes(work);
    BackupProfile(dock, L"work", status);
    const bool replaced = Told(status, L"Backup \"work\" succeeded.");
    if (FaultyDisk::Gone()) return replaced;
    const auto toldError = [&](const wchar_t* line) {
        return std::find(status.lines.begin(), status.lines.end(), Error(line)) != status.lines.end();
    };
    const bool unchanged = toldError(L"The profile \"work\" was not changed.");
    std::wstring told;
    for (const StatusLine& line : status.lines) told += L"\n  " + line.text;
    SCOPED_TRACE("it told:" + Utf8FromWide(told));
    const bool holdsNew = toldError(L"The profile \"work\" holds the new files.");
    const bool failed = toldError(L"Backup failed!");
    EXPECT_EQ(replaced + unchanged + holdsNew + failed, 1) << "the lines do not tell which set \"work\" holds";
    if (unchanged) EXPECT_EQ(TreeWithBytes(work), before) << "it said the profile was not changed";
    if (replaced || holdsNew) {
        for (auto file : kProfileFileSet)
            EXPECT_EQ(ReadFileBytes(work + std::wstring(file)), FileContent("live", file)) << Utf8FromWide(file);
        EXPECT_EQ(ReadFileBytes(work + L"notes.txt"), "mine");
    }
    return replaced;
}

struct Operation {
    const char* what;
    std::function<std::unique_ptr<Scene>()> scene;
};

using Run = std::function<bool(const DockFolder&, RecordingStatus&)>;

std::function<std::unique_ptr<Scene>()> InOneFolder(Holds holds, Run run) {
    return [holds, run] { return std::make_unique<OneFolderScene>(holds, run); };
}
std::function<std::unique_ptr<Scene>()> UnderProgramFiles(Run run) {
    return [run] { return std::make_unique<ProgramFilesScene>(run); };
}

const Operation kOperations[] = {
    {"rename", InOneFolder(Holds::Profiles, [](auto& dock, auto& status) { return Rename(dock, L"work", L"job", status); })},
    {"rename, a change of case",
     InOneFolder(Holds::Profiles, [](auto& dock, auto& status) { return Rename(dock, L"work", L"Work", status); })},
    {"rename in both profiles folders",
     UnderProgramFiles([](auto& dock, auto& status) { return Rename(dock, L"both", L"renamed", status); })},
    {"delete", InOneFolder(Holds::Profiles, [](auto& dock, auto& status) { return Delete(dock, L"work", status); })},
    {"delete from both profiles folders",
     UnderProgramFiles([](auto& dock, auto& status) { return Delete(dock, L"both", status); })},
    {"automatic backup",
     InOneFolder(Holds::Generations, [](const DockFolder& dock, RecordingStatus& status) {
         FakeDock control;
         const AutomaticBackupResult result = RunAutomaticBackup(dock, control, status);
         // The box tells each generation as the disk has it.
         for (const GenerationNow& generation : result.generations)
             if (!FaultyDisk::Gone() && generation.seen)
                 EXPECT_EQ(generation.present, FolderExists(dock.Profile(generation.name)))
                 << Utf8FromWide(generation.name) << " told wrongly in: " << Utf8FromWide(result.MessageText());
         return result.kept;
     })},
    {"backup over a profile", InOneFolder(Holds::Profiles, BackupOverWork)},
    {"keep in before-switch", InOneFolder(Holds::EarlierKeep, [](const DockFolder& dock, RecordingStatus& status) {
         return KeepBeforeSwitch(dock, L"work", RestoreScopeOfIndex(2), status) == KeepResult::Kept;
     })},
};

// What the folders hold, without the records of ours, which are checked
// apart.
std::vector<Tree> StateOf(const Scene& scene) {
    std::vector<Tree> trees;
    for (const std::wstring& root : scene.Roots()) {
        Tree tree = TreeWithBytes(root);
        std::erase_if(tree, [](const auto& entry) { return entry.first.starts_with(kChangeRecordPrefix); });
        trees.push_back(std::move(tree));
    }
    return trees;
}

std::vector<std::wstring> OursLeft(const Scene& scene) {
    std::vector<std::wstring> ours;
    for (const std::wstring& root : scene.Roots())
        for (const std::wstring& entry : OursLeftIn(root)) ours.push_back(root + entry);
    return ours;
}

// The states an operation may leave: the one before it and the one it
// leaves when it works, taken from a run without faults.
struct Outcomes {
    std::vector<Tree> before, after;
    std::vector<bool> steps;  // of each call the operation makes
};

Outcomes OutcomesOf(const Operation& operation) {
    const std::unique_ptr<Scene> scene = operation.scene();
    Outcomes outcomes;
    outcomes.before = StateOf(*scene);
    RecordingStatus status;
    {
        const FaultyDisk counting({});
        EXPECT_TRUE(scene->Run(status)) << operation.what << " did not work without faults";
        outcomes.steps = counting.Steps();
    }
    outcomes.after = StateOf(*scene);
    EXPECT_NE(outcomes.after, outcomes.before) << operation.what << " changed nothing";
    return outcomes;
}

// What follows a faulty run: the next start, or the next operation, which
// takes the folder's turn (settling what is left) and backs up a new profile.
enum class Next { Start, Operation };

struct RunReport {
    int calls = 0;  // what the faulty run made
    // Whether it left the next turn something to settle: a record, or
    // folders as neither the state before nor the one after.
    bool leftWork = false;
};

std::string Describe(const Operation& operation, const FaultyDisk::Plan& plan, Next next) {
    std::string text = std::string(operation.what) + (next == Next::Start ? ", then a start" : ", then a backup");
    for (int refused : plan.refused) text += ", call " + std::to_string(refused) + " refused";
    if (plan.cutFrom) text += ", cut before call " + std::to_string(plan.cutFrom);
    return text;
}

RunReport RunWithFaults(const Operation& operation, const Outcomes& outcomes, const FaultyDisk::Plan& plan,
                        Next next) {
    SCOPED_TRACE(Describe(operation, plan, next));
    const std::unique_ptr<Scene> scene = operation.scene();
    const DockFolder dock = scene->Dock();
    RunReport report;
    RecordingStatus status;
    bool told;
    {
        const FaultyDisk faults(plan);
        told = scene->Run(status);
        report.calls = faults.Made();
    }
    const std::vector<Tree> now = StateOf(*scene);
    report.leftWork = AnyChangePending(dock) || (now != outcomes.before && now != outcomes.after);
    if (!plan.cutFrom) {
        // What the run said is true of the disk: done only when done, and a
        // failure leaves the folders as they were or a record for the next
        // turn to settle.
        if (told) EXPECT_EQ(now, outcomes.after) << "it said it worked";
        if (!told && now != outcomes.before)
            EXPECT_TRUE(AnyChangePending(dock)) << "it failed, changed the folders and left nothing to settle";
        // A profile under a name of ours is never listed.
        for (const std::wstring& name : ListedProfiles(dock))
            EXPECT_FALSE(IsWorkingFolderName(name)) << Utf8FromWide(name);
    }
    if (next == Next::Start) {
        RemoveLeftoverCopies(dock);
        const std::vector<Tree> settled = StateOf(*scene);
        EXPECT_TRUE(settled == outcomes.before || settled == outcomes.after) << "not whole after the next start";
        if (told) EXPECT_EQ(settled, outcomes.after);
    } else {
        RecordingStatus later;
        InFolderTurn(dock, later, [&] { BackupProfile(dock, L"later", later); });
        EXPECT_TRUE(Told(later, L"Backup \"later\" succeeded."));
        std::vector<Tree> settled = StateOf(*scene);
        for (Tree& tree : settled) tree = WithoutProfile(tree, L"later");
        EXPECT_TRUE(settled == outcomes.before || settled == outcomes.after) << "not whole after the next operation";
    }
    EXPECT_FALSE(AnyChangePending(dock)) << "a record stayed";
    const std::vector<std::wstring> ours = OursLeft(*scene);
    EXPECT_TRUE(ours.empty()) << "left: " << Utf8FromWide(ours.front());
    EmptyTestTrash();
    return report;
}

class EveryRefusal : public testing::TestWithParam<Operation> {};

TEST_P(EveryRefusal, LeavesEveryProfileWholeAndTellsTheTruth) {
    const Operation& operation = GetParam();
    const Outcomes outcomes = OutcomesOf(operation);
    const int calls = static_cast<int>(outcomes.steps.size());
    ASSERT_GT(calls, 0);
    const auto start = std::chrono::steady_clock::now();
    int runs = 0;
    for (int refused = 1; refused <= calls; ++refused) {
        const RunReport single = RunWithFaults(operation, outcomes, {{refused}}, Next::Start);
        ++runs;
        // What a refusal leaves for the next turn is settled as well by the
        // turn of the next operation, which then works as usual.
        if (single.leftWork) {
            RunWithFaults(operation, outcomes, {{refused}}, Next::Operation);
            ++runs;
        }
        // A step refused, and each call of its undo or clean-up that follows
        // refused too.
        if (outcomes.steps[refused - 1])
            for (int second = refused + 1; second <= single.calls; ++second, ++runs)
                RunWithFaults(operation, outcomes, {{refused, second}}, Next::Start);
        // Cut off: what comes next is always a start.
        RunWithFaults(operation, outcomes, {{}, refused}, Next::Start);
        ++runs;
        if (HasFailure()) break;  // one story at a time
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %d calls, %d runs with faults in %.1f s\n", operation.what, calls, runs, seconds);
}

INSTANTIATE_TEST_SUITE_P(Table, EveryRefusal, testing::ValuesIn(kOperations),
                         [](const testing::TestParamInfo<Operation>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });
}  // namespace
