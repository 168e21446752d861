// The real program ended from outside at moments spread over each operation
// that writes files, as a crash or a power cut ends it: a backup to a new
// name and one over an existing profile, a restore of each scope (through
// the window), and the automatic run. Clean runs of the operation are timed
// from the click posted or the process created to the end; the cuts fall at
// the middle of equal steps of that time, counted from the same moment.
// After each cut every profile the list would show is whole, every file
// holds its whole old or whole new content, and no generation of the
// automatic backups is lost; after the next start and the next run of the
// operation nothing of ours is left over. Cuts that never meet a copy under
// way would prove nothing, so each operation must have caught one at least.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "common/Text.h"
#include "common/UniqueHandle.h"
#include "profiles/DockFolder.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileName.h"
#include "reliability/ProgramRuns.h"
#include "reliability/Tally.h"
#include "support/CaseNames.h"
#include "support/Processes.h"
#include "support/TempDockFolder.h"
#include "ui/TessarineProfileManager.h"
#include "ui/formEnterName.h"

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Id = TformManager::ControlId;

// A file that is no whole copy of any set: gone, or anything else.
const std::string kMissing = "(missing)";
const std::string kHalf = "(neither old nor new)";

const std::string kLive = "live";
const std::string kSaved = "saved";
const std::string kGeneration[] = {"", "generation 1", "generation 2", "generation 3"};
const std::string kAllTags[] = {kLive, kSaved, kGeneration[1], kGeneration[2], kGeneration[3]};

constexpr wchar_t kNewName[] = L"fresh";
constexpr wchar_t kSavedName[] = L"saved";
constexpr wchar_t kTrash[] = L"~autobackup-old";
constexpr wchar_t kKeptLine[] = L"* Tessarine's current files were kept in the profile \"before-switch\".";

enum class Operation { BackupToNewName, BackupOverExisting, Restore, Automatic };

struct CutCase {
    const char* what;
    Operation operation;
    int copiedMegabytes;                 // each file of the set the operation copies
    int cuts;                            // spread evenly over a clean run
    int restoreOption = 0;               // the restore option's index in the window
    std::set<std::wstring> restored{};   // the live files that restore option puts back
};

// A failing case names itself rather than showing its bytes.
void PrintTo(const CutCase& cutCase, std::ostream* out) { *out << cutCase.what; }

std::wstring GenerationName(int generation) { return L"autobackup-" + std::to_wstring(generation); }

// Reads the whole file into bytes; false when it cannot be opened. One read
// into a buffer that is used again: the checks read gigabytes in all, and
// under Wine many small reads and fresh pages are slow.
bool ReadWhole(const std::wstring& path, std::string& bytes) {
    UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.get(), &size)) return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t at = 0;
    DWORD read = 0;
    while (at < bytes.size() &&
           ::ReadFile(file.get(), bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &read, nullptr) && read)
        at += read;
    bytes.resize(at);
    return true;
}

std::string Joined(const std::set<std::string>& tags) {
    std::string text;
    for (const std::string& tag : tags) text += (text.empty() ? "" : " or ") + tag;
    return text;
}

// The sets of the dock's three files that the test writes and knows again.
// Each file is its tag line over and over, so that a copy cut short or a
// file of another set never passes for it. The set the operation copies is
// big enough that copying it takes a good share of the operation under
// Wine, so that cuts spread evenly over it fall inside; the others are only
// ever renamed or left alone, and small ones keep the checks quick.
class Sets {
public:
    using Tags = std::set<std::string>;

    Sets(std::string copied, size_t copiedBytes) : copied_(std::move(copied)), copiedBytes_(copiedBytes) {}

    const std::string& Content(const std::string& tag, std::wstring_view file) {
        std::string& content = made_[{tag, std::wstring(file)}];
        if (content.empty()) {
            const std::string line = FileContent(tag, file);
            const size_t bytes = tag == copied_ ? copiedBytes_ : kSmallFileBytes;
            content.reserve(bytes + line.size());
            while (content.size() < bytes) content += line;
        }
        return content;
    }

    void Write(const std::wstring& folder, const std::string& tag) {
        MakeFolder(folder);
        for (auto file : kProfileFileSet) WriteFileBytes(folder + std::wstring(file), Content(tag, file));
    }

    // The set of which the file is a whole copy, kMissing or kHalf.
    std::string TagOfFile(const std::wstring& path, std::wstring_view file) {
        if (!ReadWhole(path, read_)) return kMissing;
        for (const std::string& tag : kAllTags)
            if (read_ == Content(tag, file)) return tag;
        return kHalf;
    }

    // The set all three files of folder are whole copies of, or empty.
    std::string WholeSetIn(const std::wstring& folder) {
        std::string whole;
        for (auto file : kProfileFileSet) {
            const std::string tag = TagOfFile(folder + std::wstring(file), file);
            if (tag == kMissing || tag == kHalf || (!whole.empty() && tag != whole)) return {};
            whole = tag;
        }
        return whole;
    }

    // Fails the test for a file that is lost, half or of a set not allowed,
    // and counts the lost and half ones. Returns the file's set.
    std::string ExpectFile(const std::wstring& path, std::wstring_view file, const Tags& allowed) {
        const std::string tag = TagOfFile(path, file);
        if (tag == kMissing) {
            ++Tried().filesLost;
            ADD_FAILURE() << "lost: " << Utf8FromWide(path);
        } else if (tag == kHalf) {
            ++Tried().halfFilesFound;
            ADD_FAILURE() << "neither old nor new: " << Utf8FromWide(path);
        } else if (!allowed.count(tag)) {
            ADD_FAILURE() << Utf8FromWide(path) << " holds " << tag << ", not " << Joined(allowed);
        }
        return tag;
    }

    // Every file of folder whole and of an allowed set; with oneSet, all
    // three of the same set, as a folder that is only ever renamed must be.
    // Returns the set when all three are whole copies of one, else empty.
    std::string ExpectFolder(const std::wstring& folder, const Tags& allowed, bool oneSet) {
        Tags found;
        for (auto file : kProfileFileSet) found.insert(ExpectFile(folder + std::wstring(file), file, allowed));
        if (oneSet) {
            EXPECT_EQ(found.size(), 1u) << Utf8FromWide(folder) << " mixes sets: " << Joined(found);
        }
        const bool whole = found.size() == 1 && *found.begin() != kMissing && *found.begin() != kHalf;
        return whole ? *found.begin() : std::string();
    }

private:
    static constexpr size_t kSmallFileBytes = 64 * 1024;
    std::string copied_;
    size_t copiedBytes_;
    std::map<std::pair<std::string, std::wstring>, std::string> made_;
    std::string read_;
};
using Tags = Sets::Tags;

// What the list would show now, read as the program reads it.
std::set<std::wstring> ListedNow(const DockFolder& dock) {
    const std::vector<std::wstring> names = ListedProfiles(dock);
    return {names.begin(), names.end()};
}

// The temporary copies and working folders below the dock folder: what a
// copy under way leaves when it is cut off.
std::vector<std::wstring> CopiesUnderWay(const std::wstring& dockFolder) {
    std::vector<std::wstring> found;
    for (const std::wstring& entry : TreeListing(dockFolder)) {
        const bool isFolder = entry.back() == L'\\';
        const std::wstring path = isFolder ? entry.substr(0, entry.size() - 1) : entry;
        const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
        if (isFolder ? IsWorkingFolderName(name) : name.ends_with(L".partial")) found.push_back(entry);
    }
    return found;
}

std::string Shown(const std::vector<std::wstring>& entries) {
    std::string text;
    for (const std::wstring& entry : entries) text += (text.empty() ? "" : ", ") + Utf8FromWide(entry);
    return text;
}

long long Milliseconds(Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

class CutOff : public testing::TestWithParam<CutCase> {
protected:
    // The real program and the stand-in dock, the live files, the profile
    // that is backed up over or restored, and three generations of the
    // automatic backups.
    void SetUp() override {
        folder_.CopyProgram(L"TessarineProfileManager.exe");
        folder_.CopyProgram(L"Tessarine.exe");
        sets_.Write(Path(), kLive);
        sets_.Write(Profile(kSavedName), kSaved);
        for (int generation = 1; generation <= 3; ++generation)
            sets_.Write(Profile(GenerationName(generation)), kGeneration[generation]);
    }
    void TearDown() override {
        driver_.reset();
        automatic_.reset();
        EndDocksIn(Path());
    }

    const CutCase& Case() const { return GetParam(); }
    Operation Kind() const { return Case().operation; }
    bool ThroughWindow() const { return Kind() != Operation::Automatic; }
    const std::wstring& Path() const { return folder_.Path(); }
    std::wstring Profiles() const { return Path() + L"profiles\\"; }
    std::wstring Profile(std::wstring_view name) const { return Profiles() + std::wstring(name) + L"\\"; }
    // The profile a backup writes.
    std::wstring Written() const { return Kind() == Operation::BackupToNewName ? kNewName : kSavedName; }

    // Puts back the files the operation changes, for the next cut.
    void Arrange() {
        switch (Kind()) {
        case Operation::BackupToNewName: RemoveTree(Profile(kNewName)); break;
        case Operation::BackupOverExisting: sets_.Write(Profile(kSavedName), kSaved); break;
        case Operation::Restore: sets_.Write(Path(), kLive); break;
        case Operation::Automatic:
            for (int generation = 1; generation <= 3; ++generation) {
                RemoveTree(Profile(GenerationName(generation)));
                sets_.Write(Profile(GenerationName(generation)), kGeneration[generation]);
            }
            break;
        }
    }

    void Start() {
        EndDocksIn(Path());  // a dock still up would make the program refuse to start
        driver_ = std::make_unique<ManagerDriver>(folder_);
    }

    // Runs the operation once; with `cutAfter` the program is ended that
    // long after the operation began, else the run is left to end and must
    // succeed. Returns the time from the beginning to the end or the cut.
    Clock::duration Run(std::optional<Clock::duration> cutAfter) {
        Clock::time_point begun;
        HANDLE process = nullptr;
        const size_t linesBefore = driver_ ? driver_->StatusLines().size() : 0;
        if (!cutAfter) ++(ThroughWindow() ? Tried().windowOperations : Tried().automaticRuns);
        if (Kind() == Operation::Automatic) {
            automatic_ = std::make_unique<ChildProcess>(Path() + L"TessarineProfileManager.exe", L"/auto", Path(),
                                                        false);
            begun = Clock::now();
            process = automatic_->Handle();
        } else if (Kind() == Operation::Restore) {
            HWND list = driver_->MainControl(Id::idListBox1);
            const int index = ManagerDriver::IndexOf(list, kSavedName);
            EXPECT_GE(index, 0) << "the list does not show the profile";
            ManagerDriver::SelectItem(list, index);
            ManagerDriver::ClickAndWait(driver_->MainControl(Id::idRadio0 + Case().restoreOption));
            begun = Clock::now();
            // A sent click returns when its handler has ended, which a clean
            // run waits for; a posted one returns at once, as a cut needs.
            if (!cutAfter) ManagerDriver::ClickAndWait(driver_->MainControl(Id::idBtRestore));
            else ManagerDriver::Click(driver_->MainControl(Id::idBtRestore));
        } else {
            HWND dialog = driver_->FindWindowOfClass(L"TForm1");
            EXPECT_NE(dialog, nullptr);
            ManagerDriver::Click(driver_->MainControl(Id::idBtBackup));
            EXPECT_TRUE(WaitClosely([&] { return ::IsWindowVisible(dialog) != FALSE; }))
                << "the name dialog did not open";
            HWND edit = ::GetDlgItem(dialog, TForm1::idEdit1);
            const std::wstring name = Written();
            ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
            begun = Clock::now();
            ManagerDriver::Click(::GetDlgItem(dialog, TForm1::idButton1));
            if (!cutAfter) {
                EXPECT_TRUE(WaitClosely([&] { return !::IsWindowVisible(dialog); })) << "the name dialog did not close";
                Settle(*driver_);
            }
        }
        if (!cutAfter) {
            if (automatic_) {
                EXPECT_EQ(automatic_->WaitForExit(60s), std::optional<DWORD>(0));
            }
            const Clock::duration took = Clock::now() - begun;
            if (Kind() == Operation::Automatic || Kind() == Operation::Restore) {
                EXPECT_TRUE(WaitUntil([&] { return !DocksRunningIn(Path()).empty(); }, 10s)) << "the dock was not started";
            }
            EndDocksIn(Path());
            automatic_.reset();
            if (driver_) {
                std::vector<std::wstring> lines = driver_->StatusLinesSince(linesBefore);
                // A restore that keeps the live files first says so before.
                if (Kind() == Operation::Restore && !lines.empty() && lines.front() == kKeptLine)
                    lines.erase(lines.begin());
                EXPECT_EQ(lines.empty() ? L"" : lines.front(), L"* " + SucceededLine());
            }
            return took;
        }
        if (!process) process = driver_->Process().Handle();
        std::this_thread::sleep_until(begun + *cutAfter);
        const Clock::duration cutAt = Clock::now() - begun;
        // As a crash ends it: no handler of the program runs any more.
        ::TerminateProcess(process, 9);
        EXPECT_EQ(::WaitForSingleObject(process, 10000), WAIT_OBJECT_0) << "the program did not end";
        ++Tried().cutsMade;
        // A dock the operation may have started before the cut.
        EndDocksIn(Path());
        return cutAt;
    }

    // The profiles the list would show now, each whole, and the live files
    // each whole old or whole new; `settled` after a clean run, whose result
    // must be there (for the automatic run see ExpectGenerations).
    void ExpectEveryFileWhole(bool settled) {
        const std::set<std::wstring> listed = ListedNow(folder_.Dock());
        const std::set<std::wstring> known{kSavedName, kNewName, GenerationName(1), GenerationName(2),
                                           GenerationName(3), std::wstring(kBeforeSwitchName)};
        for (const std::wstring& name : listed) {
            if (!known.count(name)) ADD_FAILURE() << "listed: " << Utf8FromWide(name);
        }
        // A restore keeps the live files first, never half: each file whole,
        // as the live one was (a restore cut off between its renames and
        // run again keeps some of each).
        if (listed.count(std::wstring(kBeforeSwitchName))) {
            EXPECT_EQ(Kind(), Operation::Restore) << "a profile appeared";
            sets_.ExpectFolder(Profile(std::wstring(kBeforeSwitchName)), {kLive, kSaved}, false);
        }
        if (listed.count(kNewName)) {
            EXPECT_EQ(Kind(), Operation::BackupToNewName) << "a profile appeared";
            // A new profile is never seen half made.
            sets_.ExpectFolder(Profile(kNewName), {kLive}, true);
        }
        if (Kind() == Operation::BackupToNewName && settled) {
            EXPECT_TRUE(listed.count(kNewName)) << "not backed up";
        }

        EXPECT_TRUE(listed.count(kSavedName)) << "the saved profile is gone from the list";
        if (Kind() == Operation::BackupOverExisting)
            sets_.ExpectFolder(Profile(kSavedName), settled ? Tags{kLive} : Tags{kSaved, kLive}, false);
        else
            sets_.ExpectFolder(Profile(kSavedName), {kSaved}, true);

        std::map<std::wstring, std::string> live;
        for (auto file : kProfileFileSet) {
            const bool restored = Kind() == Operation::Restore && Case().restored.count(std::wstring(file));
            const Tags mayHold = !restored ? Tags{kLive} : settled ? Tags{kSaved} : Tags{kLive, kSaved};
            live[std::wstring(file)] = sets_.ExpectFile(Path() + std::wstring(file), file, mayHold);
        }
        if (Kind() == Operation::Restore && !settled) ExpectRestoreCopiedBeforeReplacing(live);

        if (Kind() == Operation::Automatic) return;
        for (int generation = 1; generation <= 3; ++generation) {
            EXPECT_TRUE(listed.count(GenerationName(generation))) << "autobackup-" << generation << " is not listed";
            sets_.ExpectFolder(Profile(GenerationName(generation)), {kGeneration[generation]}, true);
        }
    }

    // A restore replaces no live file before every file of its scope is
    // copied: cut off with some live files restored and some not, each one
    // not yet replaced has its whole copy waiting beside it.
    void ExpectRestoreCopiedBeforeReplacing(const std::map<std::wstring, std::string>& live) {
        const bool someRestored =
            std::any_of(live.begin(), live.end(), [](const auto& file) { return file.second == kSaved; });
        if (!someRestored) return;
        for (const std::wstring& file : Case().restored) {
            if (live.at(file) != kLive) continue;
            bool copyWaits = false;
            for (const std::wstring& entry : TreeListing(Path())) {
                if (entry.starts_with(file + L".~") && entry.ends_with(L".partial") &&
                    entry.find(L'\\') == std::wstring::npos)
                    copyWaits = copyWaits || sets_.TagOfFile(Path() + entry, file) == kSaved;
            }
            EXPECT_TRUE(copyWaits) << "a live file was replaced while " << Utf8FromWide(file)
                                   << " was not yet copied whole";
        }
    }

    // The generations after a cut of the automatic run: each listed one
    // whole, the old ones at their place or moved on by one, the oldest
    // possibly waiting in the trash folder or gone once the new one has
    // taken autobackup-1. After the next run, all three are listed and have
    // moved on by one whole run or two.
    void ExpectGenerations(bool settled) {
        const std::set<std::wstring> listed = ListedNow(folder_.Dock());
        std::string at[4];
        for (int generation = 1; generation <= 3; ++generation) {
            const std::wstring name = GenerationName(generation);
            if (!listed.count(name)) {
                EXPECT_FALSE(settled) << "autobackup-" << generation << " is not listed after the next run";
                continue;
            }
            // Before the next run each holds its own generation or its
            // predecessor's; after it, its predecessor's or the one before.
            const int from = settled ? generation - 2 : generation - 1;
            Tags mayHold;
            for (int held = std::max(from, 0); held <= from + 1; ++held)
                mayHold.insert(held == 0 ? kLive : kGeneration[held]);
            at[generation] = sets_.ExpectFolder(Profile(name), mayHold, true);
        }
        if (!settled) {
            EXPECT_TRUE(at[1] == kGeneration[1] || at[2] == kGeneration[1]) << "generation 1 is lost";
            EXPECT_TRUE(at[2] == kGeneration[2] || at[3] == kGeneration[2]) << "generation 2 is lost";
            EXPECT_TRUE(at[3] == kGeneration[3] || sets_.WholeSetIn(Profile(kTrash)) == kGeneration[3] ||
                        sets_.WholeSetIn(Profile(GenerationName(1))) == kLive)
                << "generation 3 is lost before the new generation took its place";
            return;
        }
        // Cut before the run began, the next one is the first whole run;
        // cut after it had ended, or between its renames (the next run
        // finishes the move first), the next one is a second. A generation
        // the rotation keeps is never gone.
        const std::tuple<std::string, std::string, std::string> found{at[1], at[2], at[3]};
        const std::set<std::tuple<std::string, std::string, std::string>> wanted{
            {kLive, kGeneration[1], kGeneration[2]},
            {kLive, kLive, kGeneration[1]}};
        EXPECT_TRUE(wanted.count(found)) << "after the next run the generations hold " << at[1] << ", " << at[2]
                                         << ", " << at[3];
    }

    // The next start, and a clean run of the operation; for a backup and
    // the automatic run it is the run that clears what a cut one left, for
    // a restore the start does. Returns how long the run took.
    Clock::duration RunNext() {
        if (Kind() == Operation::Automatic) {
            EndDocksIn(Path());
            return Run(std::nullopt);
        }
        Start();
        if (Kind() == Operation::Restore) ExpectNothingLeft("after the next start");
        const Clock::duration took = Run(std::nullopt);
        // The program's list is the one a fresh listing gives.
        std::vector<std::wstring> shown = ManagerDriver::ListItems(driver_->MainControl(Id::idListBox1));
        std::sort(shown.begin(), shown.end());
        const std::set<std::wstring> listed = ListedNow(folder_.Dock());
        EXPECT_EQ(shown, std::vector<std::wstring>(listed.begin(), listed.end()));
        return took;
    }
    std::wstring SucceededLine() const {
        return Kind() == Operation::Restore ? L"Profile restored." : L"Backup \"" + Written() + L"\" succeeded.";
    }
    void ExpectNothingLeft(const char* when) const {
        const std::vector<std::wstring> left = CopiesUnderWay(Path());
        EXPECT_TRUE(left.empty()) << "left " << when << ": " << Shown(left);
    }

    // A restore copies the saved profile; the others copy the live files.
    Sets sets_{GetParam().operation == Operation::Restore ? kSaved : kLive,
               static_cast<size_t>(GetParam().copiedMegabytes) * 1024 * 1024};
    TempDockFolder folder_;
    std::unique_ptr<ManagerDriver> driver_;
    std::unique_ptr<ChildProcess> automatic_;
};

TEST_P(CutOff, AtAnyMomentLeavesEveryFileWholeAndNothingBehindAfterTheNextStart) {
    if (ThroughWindow()) Start();
    // Clean runs show how long the operation takes, and that its result can
    // be told from the old state. Each cut is timed by the middle one of
    // the last three, as the load of the machine and the disk make them
    // vary: the run after each cut is one of them.
    std::deque<Clock::duration> cleanRuns;
    const auto timed = [&](Clock::duration took) {
        cleanRuns.push_back(took);
        if (cleanRuns.size() > 3) cleanRuns.pop_front();
    };
    for (int run = 0; run < 3; ++run) {
        Arrange();
        timed(Run(std::nullopt));
        ExpectEveryFileWhole(true);
        if (Kind() == Operation::Automatic) ExpectGenerations(true);
        ASSERT_FALSE(HasFailure()) << "a clean run went wrong; cuts of it would tell nothing";
    }

    // The cuts fall at the middle of equal steps of a clean run. Where the
    // load of the machine shifts the runs so that none met a copy, the
    // steps are made finer: further passes cut at the quarters between.
    const int cutCount = Case().cuts;
    int inFlight = 0;
    std::string cuts;
    for (int pass = 0; pass < 3 && (pass == 0 || inFlight == 0); ++pass) {
        const int quarter[] = {2, 1, 3};
        for (int step = 0; step < cutCount; ++step) {
            SCOPED_TRACE("cut " + std::to_string(step + 1) + " of " + std::to_string(cutCount) + ", pass " +
                         std::to_string(pass + 1));
            std::vector<Clock::duration> sorted(cleanRuns.begin(), cleanRuns.end());
            std::sort(sorted.begin(), sorted.end());
            const Clock::duration clean = sorted[1];
            Arrange();
            // What an earlier cut left (when the next start failed to clear
            // it, which fails the test) is not this cut's.
            const std::vector<std::wstring> before = CopiesUnderWay(Path());
            const Clock::duration cutAt = Run(clean * (4 * step + quarter[pass]) / (4 * cutCount));
            driver_.reset();
            automatic_.reset();
            // Looked at before anything could clear it.
            std::vector<std::wstring> underWay = CopiesUnderWay(Path());
            std::erase_if(underWay, [&](const std::wstring& entry) {
                return std::find(before.begin(), before.end(), entry) != before.end();
            });
            if (!underWay.empty()) {
                ++inFlight;
                ++Tried().cutsInFlight;
            }
            cuts += ' ' + std::to_string(Milliseconds(cutAt));
            cuts += '/' + std::to_string(Milliseconds(clean));
            if (!underWay.empty()) cuts += '*';
            ExpectEveryFileWhole(false);
            if (Kind() == Operation::Automatic) ExpectGenerations(false);

            timed(RunNext());
            ExpectNothingLeft("after the next run");
            ExpectEveryFileWhole(true);
            if (Kind() == Operation::Automatic) ExpectGenerations(true);
        }
    }
    std::printf("%s: cut at (ms of a clean run's ms, * a copy in flight):%s\n", Case().what, cuts.c_str());
    EXPECT_GE(inFlight, 1) << "no cut fell inside a copy: the files are too small or the cuts too coarse";
}

// The moments between the renames of the automatic run are too short for
// cuts timed from outside to meet reliably, so each state a cut there can
// leave is laid out as the cut leaves it: which set each folder holds, the
// program's working folders hidden as the run keeps them. The next run of
// the real program must give what any other cut gives.
struct RenameStep {
    const char* what;
    std::vector<std::pair<std::wstring, std::string>> folders;
};

constexpr wchar_t kStaging[] = L"~autobackup-new";

const RenameStep kRenameSteps[] = {
    {"before the first rename",
     {{L"autobackup-1", kGeneration[1]}, {L"autobackup-2", kGeneration[2]}, {L"autobackup-3", kGeneration[3]},
      {kStaging, kLive}}},
    {"the oldest moved aside",
     {{L"autobackup-1", kGeneration[1]}, {L"autobackup-2", kGeneration[2]}, {kTrash, kGeneration[3]},
      {kStaging, kLive}}},
    {"autobackup-2 moved on",
     {{L"autobackup-1", kGeneration[1]}, {L"autobackup-3", kGeneration[2]}, {kTrash, kGeneration[3]},
      {kStaging, kLive}}},
    {"autobackup-1 moved on",
     {{L"autobackup-2", kGeneration[1]}, {L"autobackup-3", kGeneration[2]}, {kTrash, kGeneration[3]},
      {kStaging, kLive}}},
    {"the new generation named",
     {{L"autobackup-1", kLive}, {L"autobackup-2", kGeneration[1]}, {L"autobackup-3", kGeneration[2]},
      {kTrash, kGeneration[3]}}},
};

class CutBetweenRenames : public CutOff {};

TEST_P(CutBetweenRenames, OfTheAutomaticRunLosesNoGenerationAfterTheNextRun) {
    for (const RenameStep& step : kRenameSteps) {
        SCOPED_TRACE(step.what);
        for (const std::wstring& name : {GenerationName(1), GenerationName(2), GenerationName(3),
                                         std::wstring(kStaging), std::wstring(kTrash)})
            RemoveTree(Profile(name));
        for (const auto& [name, tag] : step.folders) {
            sets_.Write(Profile(name), tag);
            if (name.starts_with(L"~")) {
                ASSERT_TRUE(::SetFileAttributesW(folder_.Dock().Profile(name).c_str(), FILE_ATTRIBUTE_HIDDEN));
            }
        }
        // The state laid out is one the checks take for a cut's.
        ExpectEveryFileWhole(false);
        ExpectGenerations(false);

        RunNext();
        ExpectNothingLeft("after the next run");
        ExpectEveryFileWhole(true);
        ExpectGenerations(true);
    }
}

INSTANTIATE_TEST_SUITE_P(Automatic, CutBetweenRenames,
                         testing::Values(CutCase{"automatic run", Operation::Automatic, 1, 0}), NamedByWhat());

// The automatic run spends most of its time starting and ending the
// process; its copies take a small share of it and need bigger files and
// finer steps.
const CutCase kCases[] = {
    {"backup to a new name", Operation::BackupToNewName, 16, 8},
    {"backup over an existing profile", Operation::BackupOverExisting, 16, 8},
    {"restore of the settings only", Operation::Restore, 16, 8, 0, {L"Settings.xml"}},
    {"restore of the items and docklets only", Operation::Restore, 16, 8, 1, {L"DockItems.xml", L"DockletsData.xml"}},
    {"complete restore", Operation::Restore, 16, 8, 2, {L"DockItems.xml", L"DockletsData.xml", L"Settings.xml"}},
    {"automatic run", Operation::Automatic, 32, 16},
};

INSTANTIATE_TEST_SUITE_P(Operations, CutOff, testing::ValuesIn(kCases), NamedByWhat());
}  // namespace
