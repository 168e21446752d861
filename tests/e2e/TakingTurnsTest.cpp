// Two runs of the real program started at the same instant in one dock
// folder, as a double click, a shortcut pressed twice or a switch made just
// as the log-in's run starts do: they take turns. After each try exactly one
// dock runs, the generations and the live files are whole sets, nothing of
// either run's work is left lying about, and the second run did what it
// does with the state the first one left.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Text.h"
#include "dock/DockDetection.h"
#include "profiles/BeforeSwitch.h"
#include "profiles/FolderLock.h"
#include "support/DockStarts.h"
#include "support/ManagerDriver.h"
#include "support/NewProcesses.h"
#include "support/Processes.h"
#include "support/StandInDock.h"
#include "support/TempDockFolder.h"
#include "ui/TessarineProfileManager.h"

namespace {
using namespace std::chrono_literals;
using Id = TformManager::ControlId;
using Tags = std::vector<std::string>;  // one tag per file, in kProfileFileSet's order

constexpr int kTries = 3;
constexpr int kStarts = 14;
constexpr DWORD kStartsApartMs = 20;
const std::wstring kDockRunning = L"Tessarine is currently running. Please close it, then try again!";
const std::wstring kDockRunningAtStart =
    L"Tessarine is currently running. Please close it, then start Profile Manager again!";

Tags All(const std::string& tag) { return {tag, tag, tag}; }

// What one run showed and how it ended.
struct RunOutcome {
    std::optional<DWORD> exitCode;
    std::vector<std::wstring> messages;
};

// Answers the message boxes of the runs, as a person reads and closes them,
// and closes a main window that a run shows, until every run has ended.
std::vector<RunOutcome> WatchUntilEnded(std::vector<std::unique_ptr<ChildProcess>>& runs) {
    std::vector<RunOutcome> outcomes(runs.size());
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    for (bool running = true; running && std::chrono::steady_clock::now() < deadline;) {
        running = false;
        for (size_t i = 0; i < runs.size(); ++i) {
            if (outcomes[i].exitCode) continue;
            if ((outcomes[i].exitCode = runs[i]->WaitForExit(0ms))) continue;
            running = true;
            if (HWND box = FindMessageBox(runs[i]->Id())) {
                outcomes[i].messages.push_back(MessageBoxText(box));
                PressOk(box);
                WaitUntil([&] { return FindMessageBox(runs[i]->Id()) != box; }, 5s);
            }
            for (HWND window : TopLevelWindowsOf(runs[i]->Id(), true))
                if (WindowClass(window) == L"TformManager") ::PostMessageW(window, WM_CLOSE, 0, 0);
        }
        ::Sleep(5);
    }
    return outcomes;
}

// Waits, closely, until the run has made its main window, in whose making
// its work begins. True once it has.
bool WaitUntilBeginsWork(const ChildProcess& run) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    for (;; ::Sleep(1)) {
        for (HWND window : TopLevelWindowsOf(run.Id(), false))
            if (WindowClass(window) == L"TformManager") return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
    }
}

class TakingTurns : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(IsDockRunning()) << "a Tessarine.exe from elsewhere is running; the test cannot tell its own";
        program_ = folder_.CopyProgram(L"TessarineProfileManager.exe");
        dockExe_ = folder_.CopyProgram(L"Tessarine.exe");
    }

    // A fresh state for one try: the live files, the three generations, two
    // profiles, and the dock running or not.
    void Prepare(bool dockRunning) {
        EndDocksIn(folder_.Path());
        RemoveTree(folder_.Dock().Profiles());
        ::DeleteFileW((folder_.Path() + L"Tessarine.started.txt").c_str());
        folder_.WriteLiveFiles("live");
        folder_.WriteGenerations({"gen1", "gen2", "gen3"});
        folder_.WriteProfile(L"work", "work");
        folder_.WriteProfile(L"home", "home");
        if (dockRunning) {
            ASSERT_TRUE(StartStandInDock(dock_, dockExe_));
        }
    }

    // Starts one run per argument text, back to back, and watches them all
    // to their end.
    std::vector<RunOutcome> RunAtOnce(const std::vector<std::wstring>& arguments) {
        std::vector<std::unique_ptr<ChildProcess>> runs;
        for (const std::wstring& text : arguments)
            runs.push_back(std::make_unique<ChildProcess>(program_, text, folder_.Path(), false));
        return WatchUntilEnded(runs);
    }

    // The tag each file was written with, "?" for anything else (half a
    // file, say), "" for a file that is missing.
    static Tags TagsIn(const std::wstring& folder) {
        Tags tags;
        for (auto file : kProfileFileSet) {
            const auto bytes = ReadFileBytes(folder + std::wstring(file));
            std::string tag = bytes ? "?" : "";
            for (const char* known : {"live", "gen1", "gen2", "gen3", "work", "home"})
                if (bytes && *bytes == FileContent(known, file)) tag = known;
            if (bytes && *bytes == BigContent(file)) tag = "big";
            tags.push_back(tag);
        }
        return tags;
    }
    // A file of 3 MB, each of the three another.
    static std::string BigContent(std::wstring_view file) {
        std::string content = FileContent("big", file);
        content.resize(3 << 20, static_cast<char>('a' + file.size() % 26));
        return content;
    }

    // What every try must end with: one dock of the folder running, the
    // live files, the generations and what a switch kept in "before-switch"
    // (kept: nothing when empty) whole sets as expected, and nothing else in
    // the folder: no temporary copy, no working folder.
    void ExpectOneDockAndWholeFiles(const Tags& live, const std::vector<Tags>& generations,
                                    const std::vector<std::wstring>& otherProfiles, size_t dockStarts,
                                    const Tags& kept = {}) {
        EXPECT_TRUE(WaitUntil([&] { return DockStarts(folder_.Path()).size() >= dockStarts; }))
            << "the dock was not started";
        EXPECT_TRUE(WaitUntil([&] { return DocksRunningIn(folder_.Path()).size() == 1; }, 5s))
            << DocksRunningIn(folder_.Path()).size() << " docks run";
        EXPECT_EQ(DockStarts(folder_.Path()).size(), dockStarts);
        EXPECT_EQ(TagsIn(folder_.Path()), live);
        std::vector<std::wstring> expected = {L"DockItems.xml", L"DockletsData.xml", L"Settings.xml",
                                              L"Tessarine.exe", L"Tessarine.started.txt",
                                              L"TessarineProfileManager.exe", L"profiles\\"};
        for (size_t n = 0; n < generations.size(); ++n) {
            const std::wstring name = L"autobackup-" + std::to_wstring(n + 1);
            EXPECT_EQ(TagsIn(folder_.Dock().Profile(name) + L"\\"), generations[n]) << Utf8FromWide(name);
        }
        std::vector<std::wstring> profiles = otherProfiles;
        for (size_t n = 0; n < generations.size(); ++n) profiles.push_back(L"autobackup-" + std::to_wstring(n + 1));
        if (!kept.empty()) {
            EXPECT_EQ(TagsIn(folder_.Dock().Profile(kBeforeSwitchName) + L"\\"), kept) << "what the switch kept";
            profiles.emplace_back(kBeforeSwitchName);
        }
        for (const std::wstring& profile : profiles) {
            expected.push_back(L"profiles\\" + profile + L"\\");
            for (auto file : kProfileFileSet) expected.push_back(L"profiles\\" + profile + L"\\" + std::wstring(file));
        }
        std::sort(expected.begin(), expected.end());
        std::vector<std::wstring> listing = TreeListing(folder_.Path());
        std::sort(listing.begin(), listing.end());
        EXPECT_EQ(listing, expected) << "something was left behind or is missing";
    }

    NewProcessesEnder started_{{L"Tessarine.exe", L"TessarineProfileManager.exe"}};
    TempDockFolder folder_;
    std::wstring program_;
    std::wstring dockExe_;
    std::unique_ptr<ChildProcess> dock_;  // the dock running before the runs, if any
};

const std::vector<std::wstring> kTwoProfiles = {L"home", L"work"};

// A double click on the log-in's shortcut: the first run moves the
// generations on and starts the dock; the second finds it running and says
// so, and changes nothing.
TEST_F(TakingTurns, AutomaticRunTwice) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt + 1));
        Prepare(false);
        const auto outcomes = RunAtOnce({L"/auto", L"/auto"});
        ASSERT_TRUE(outcomes[0].exitCode && outcomes[1].exitCode) << "a run did not end by itself";
        std::vector<std::wstring> messages = outcomes[0].messages;
        messages.insert(messages.end(), outcomes[1].messages.begin(), outcomes[1].messages.end());
        EXPECT_EQ(messages, std::vector<std::wstring>{kDockRunning}) << "not one of the runs found the dock running";
        ExpectOneDockAndWholeFiles(All("live"), {All("live"), All("gen1"), All("gen2")}, kTwoProfiles, 1);
    }
}

// A switch's shortcut pressed twice while the dock runs: the second switch
// closes the dock that the first started, restores again and starts it once.
TEST_F(TakingTurns, SwitchTwiceWhileTheDockRuns) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt + 1));
        Prepare(true);
        const auto outcomes = RunAtOnce({L"/restore work", L"/restore work"});
        for (const RunOutcome& run : outcomes) {
            EXPECT_EQ(run.exitCode, std::optional<DWORD>(0));
            EXPECT_EQ(run.messages, std::vector<std::wstring>{});
        }
        EXPECT_EQ(dock_->WaitForExit(0ms), std::optional<DWORD>(0)) << "the old dock was not closed through its window";
        // The first switch kept the live files; the second found them the
        // profile's already and kept nothing over them.
        ExpectOneDockAndWholeFiles(All("work"), {All("gen1"), All("gen2"), All("gen3")}, kTwoProfiles, 3,
                                   All("live"));
    }
}

// The log-in's run and a switch at once. Whichever comes first, the other
// takes the state it left: after the automatic run, the switch closes its
// dock and restores; after the switch, the automatic run finds the dock
// running and keeps the generations as they were.
TEST_F(TakingTurns, AutomaticRunAndSwitchAtOnce) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt + 1));
        Prepare(false);
        const auto outcomes = RunAtOnce({L"/auto", L"/restore work"});
        const RunOutcome& automatic = outcomes[0];
        const RunOutcome& switched = outcomes[1];
        EXPECT_EQ(automatic.exitCode, std::optional<DWORD>(0));
        EXPECT_EQ(switched.exitCode, std::optional<DWORD>(0));
        EXPECT_EQ(switched.messages, std::vector<std::wstring>{});
        if (automatic.messages.empty()) {
            ExpectOneDockAndWholeFiles(All("work"), {All("live"), All("gen1"), All("gen2")}, kTwoProfiles, 2,
                                       All("live"));
        } else {
            EXPECT_EQ(automatic.messages, std::vector<std::wstring>{kDockRunning});
            ExpectOneDockAndWholeFiles(All("work"), {All("gen1"), All("gen2"), All("gen3")}, kTwoProfiles, 1,
                                       All("live"));
        }
    }
}

// A restore in the window and a switch to another profile from a shortcut.
// The last to restore leaves its profile and one dock: the switch after the
// window's restore closes the dock the window started; the window after the
// switch finds the dock running and refuses.
TEST_F(TakingTurns, WindowsRestoreAndSwitchToAnotherProfile) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt + 1));
        Prepare(false);
        ManagerDriver window(folder_);
        HWND list = window.MainControl(Id::idListBox1);
        ManagerDriver::SelectItem(list, ManagerDriver::IndexOf(list, L"home"));
        ManagerDriver::ClickAndWait(window.MainControl(Id::idRadio2));
        const size_t linesBefore = window.StatusLines().size();

        // The click comes as the switch begins its work: the switch runs
        // while its main window is being made, and a new process takes
        // longer to get there than a click takes to arrive.
        std::vector<std::unique_ptr<ChildProcess>> runs;
        runs.push_back(std::make_unique<ChildProcess>(program_, L"/restore work", folder_.Path(), false));
        ASSERT_TRUE(WaitUntilBeginsWork(*runs[0]));
        ManagerDriver::Click(window.MainControl(Id::idBtRestore));
        // The window's outcome: its lines, and the message box it showed
        // when the handler was done with the folder. The handler is over
        // when the window answers again and no box is up.
        std::wstring windowMessage;
        auto handlerDone = [&] {
            if (HWND box = FindMessageBox(window.Process().Id())) {
                windowMessage = MessageBoxText(box);
                PressOk(box);
                return false;
            }
            DWORD_PTR ignored = 0;
            return ::SendMessageTimeoutW(window.Main(), WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored) &&
                   !FindMessageBox(window.Process().Id()) && window.StatusLines().size() > linesBefore;
        };
        ASSERT_TRUE(WaitUntil(handlerDone, 60s)) << "the window's restore did not end";
        const auto outcomes = WatchUntilEnded(runs);
        EXPECT_EQ(outcomes[0].exitCode, std::optional<DWORD>(0));
        EXPECT_EQ(outcomes[0].messages, std::vector<std::wstring>{});

        const std::vector<std::wstring> all = window.StatusLines();
        const std::vector<std::wstring> lines(all.begin() + static_cast<std::ptrdiff_t>(linesBefore), all.end());
        const std::wstring line = lines.back();
        if (line == L"* Profile restored.") {
            // The window's restore kept the live files first; the switch
            // came after it and kept what it had restored.
            EXPECT_EQ(lines, (std::vector<std::wstring>{
                                 L"* Tessarine's current files were kept in the profile \"before-switch\".", line}));
            EXPECT_EQ(windowMessage, L"");
            ExpectOneDockAndWholeFiles(All("work"), {All("gen1"), All("gen2"), All("gen3")}, kTwoProfiles, 2,
                                       All("home"));
        } else {
            EXPECT_EQ(lines, std::vector<std::wstring>{L"* Tessarine running! Nothing restored."});
            EXPECT_EQ(windowMessage, kDockRunning);
            ExpectOneDockAndWholeFiles(All("work"), {All("gen1"), All("gen2"), All("gen3")}, kTwoProfiles, 1,
                                       All("live"));
        }
    }
}

// Starts of the program while a switch restores large files: a start's
// clearing of a crash's leftovers must not take the copies the switch has
// staged and not yet put in place.
TEST_F(TakingTurns, StartsWhileASwitchRestoresLargeFiles) {
    // More tries: a start meets the copying in about one try of four.
    for (int attempt = 0; attempt < 2 * kTries; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt + 1));
        Prepare(false);
        MakeFolder(folder_.Dock().Profile(L"big"));
        for (auto file : kProfileFileSet) WriteFileBytes(folder_.Dock().SavedFile(L"big", file), BigContent(file));

        // Starts one after another, some before the switch and some after
        // it, so that some clear their leftovers while it copies: a new
        // process takes a while to get there, and that while varies.
        std::vector<std::unique_ptr<ChildProcess>> runs;
        for (int start = 0; start < kStarts; ++start) {
            if (start == kStarts / 2)
                runs.insert(runs.begin(),
                            std::make_unique<ChildProcess>(program_, L"/restore big", folder_.Path(), false));
            runs.push_back(std::make_unique<ChildProcess>(program_, L"", folder_.Path(), false));
            ::Sleep(kStartsApartMs);
        }
        // A start that came before the dock shows its window; it is closed
        // as a person closes it.
        const auto outcomes = WatchUntilEnded(runs);
        ASSERT_EQ(outcomes[0].exitCode, std::optional<DWORD>(0)) << "the switch failed";
        EXPECT_EQ(outcomes[0].messages, std::vector<std::wstring>{});
        for (size_t i = 1; i < runs.size(); ++i) {
            EXPECT_TRUE(outcomes[i].exitCode.has_value()) << "a start did not end";
            for (const std::wstring& message : outcomes[i].messages)
                EXPECT_EQ(message, kDockRunningAtStart);
        }
        ExpectOneDockAndWholeFiles(All("big"), {All("gen1"), All("gen2"), All("gen3")},
                                   {L"big", L"home", L"work"}, 1, All("live"));
    }
}
}  // namespace

namespace {
const std::wstring kBusy =
    L"Another run of the Profile Manager is busy with this dock's files, so nothing was changed. Please try again "
    L"in a moment.";
const std::wstring kAutoKeptWaiting =
    L"The automatic backup was not made: another run of the Profile Manager was busy with this dock's files for all "
    L"the time this run could wait.\nTessarine has been started all the same.";

// Another run that keeps the folder longer than any operation takes (one
// hung on a box that nobody answers, say): the runs that wait for it give up
// after the wait, change nothing, and say why. The log-in's run starts the
// dock all the same, since the user's dock comes through it.
TEST_F(TakingTurns, WhenAnotherRunKeepsTheFolderNothingIsChanged) {
    Prepare(false);
    const FolderTurn keptByAnotherRun(folder_.Path());
    ASSERT_TRUE(keptByAnotherRun);
    const Tree before = TreeWithBytes(folder_.Path());

    // The window's restore and the two command lines all wait at once, so
    // that the test waits the turn's time once.
    ManagerDriver window(folder_);
    HWND list = window.MainControl(Id::idListBox1);
    ManagerDriver::SelectItem(list, ManagerDriver::IndexOf(list, L"work"));
    const size_t linesBefore = window.StatusLines().size();
    ManagerDriver::Click(window.MainControl(Id::idBtRestore));

    const auto start = std::chrono::steady_clock::now();
    const auto outcomes = RunAtOnce({L"/auto", L"/restore work"});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kFolderTurnWaitMs))
        << "a run gave up before the wait was over";
    EXPECT_EQ(outcomes[0].exitCode, std::optional<DWORD>(11));
    EXPECT_EQ(outcomes[0].messages, std::vector<std::wstring>{kAutoKeptWaiting});
    EXPECT_EQ(outcomes[1].exitCode, std::optional<DWORD>(7));
    EXPECT_EQ(outcomes[1].messages, std::vector<std::wstring>{kBusy});

    HWND box = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (box = FindMessageBox(window.Process().Id())) != nullptr; }, 60s));
    if (box) {
        EXPECT_EQ(MessageBoxText(box), kBusy);
        PressOk(box);
    }
    EXPECT_EQ(window.StatusLinesSince(linesBefore),
              std::vector<std::wstring>{L"* Another run of the program is busy with the dock's files! Nothing done."});

    // The dock writes down its start once it runs, a moment after the run
    // that started it has ended.
    EXPECT_TRUE(WaitUntil([&] { return !DockStarts(folder_.Path()).empty(); })) << "the log-in's run started no dock";
    EXPECT_TRUE(WaitUntil([&] { return DocksRunningIn(folder_.Path()).size() == 1; }, 5s));
    const std::vector<DockStart> starts = DockStarts(folder_.Path());
    ASSERT_EQ(starts.size(), 1u) << "another run started a dock too";
    EXPECT_TRUE(SameFolder(starts[0].workingDirectory, folder_.Path()));
    Tree after = TreeWithBytes(folder_.Path());
    after.erase(L"Tessarine.started.txt");
    EXPECT_EQ(after, before) << "the folder changed";
}

// Where the turn cannot be had at all (here a folder stands where its file
// should be made), no run works without it: three switches at once each say
// so and change nothing, and the dock that ran runs on alone.
TEST_F(TakingTurns, WhenTheTurnCannotBeHadNoSwitchWorksWithoutIt) {
    Prepare(true);
    const std::wstring turnFile = FolderTurnFile(folder_.Dock());
    MakeFolder(turnFile);
    const Tree before = TreeWithBytes(folder_.Path());

    const auto outcomes = RunAtOnce({L"/restore work", L"/restore work", L"/restore work"});
    const std::wstring told =
        L"Nothing was changed: the Profile Manager could not make sure that no other run of it works on this dock's "
        L"files at the same time. The file " + Quoted(turnFile) + L", which keeps the other runs waiting, could not "
        L"be made: " + SystemErrorText(ERROR_ACCESS_DENIED);
    for (const RunOutcome& run : outcomes) {
        EXPECT_EQ(run.exitCode, std::optional<DWORD>(7));
        EXPECT_EQ(run.messages, std::vector<std::wstring>{told});
    }
    EXPECT_EQ(dock_->WaitForExit(0ms), std::nullopt) << "the dock was closed";
    EXPECT_EQ(TreeWithBytes(folder_.Path()), before) << "the folder changed";
    RemoveTree(turnFile);
    ExpectOneDockAndWholeFiles(All("live"), {All("gen1"), All("gen2"), All("gen3")}, kTwoProfiles, 1);
}
}  // namespace

namespace {
// A run killed while it had its turn (here a switch waiting for a dock that
// will not close) passes the turn on: the next run does not wait it out.
TEST_F(TakingTurns, ARunKilledInItsTurnPassesItOn) {
    Prepare(false);
    ASSERT_TRUE(StartStandInDock(dock_, dockExe_, L"/refuse-close"));
    {
        ChildProcess killed(program_, L"/restore work", folder_.Path(), false);
        ASSERT_TRUE(WaitUntil([&] { return CloseRefusals(folder_.Path()) >= 1; })) << "the switch did not begin";
        killed.Kill();
    }
    const auto start = std::chrono::steady_clock::now();
    const auto outcomes = RunAtOnce({L"/auto"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kFolderTurnWaitMs))
        << "the next run waited for the killed one";
    EXPECT_EQ(outcomes[0].messages, std::vector<std::wstring>{kDockRunning});
    EXPECT_EQ(TagsIn(folder_.Path()), All("live"));
}
}  // namespace
