// The real program in a dock folder of its own, with the stand-in dock beside
// it: the automatic backup run behind "/auto", and the start while the dock
// runs, watched from outside the way a person would see them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Text.h"
#include "dock/DockDetection.h"
#include "support/CaseNames.h"
#include "support/DockStarts.h"
#include "support/LockedFile.h"
#include "support/NewProcesses.h"
#include "support/Processes.h"
#include "support/RunWatch.h"
#include "support/StandInDock.h"
#include "support/TempDockFolder.h"

namespace {
using namespace std::chrono_literals;

constexpr wchar_t kAppTitle[] = L"Tessarineprofilemanager";
constexpr wchar_t kDockRunningTryAgain[] = L"Tessarine is currently running. Please close it, then try again!";
// The exit code of an automatic run that could not keep the dock's files.
constexpr DWORD kBackupIncomplete = 10;
constexpr wchar_t kDockRunningAtStart[] =
    L"Tessarine is currently running. Please close it, then start Profile Manager again!";

std::string Narrow(const std::vector<std::wstring>& texts) {
    std::string out;
    for (const auto& text : texts) out += " [" + Utf8FromWide(text) + "]";
    return out;
}

class AutoRunTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(IsDockRunning()) << "a Tessarine.exe from elsewhere is running; the test cannot tell its own";
        program_ = folder_.CopyProgram(L"TessarineProfileManager.exe");
        dockExe_ = folder_.CopyProgram(L"Tessarine.exe");
    }
    void TearDown() override { started_.EndAll(); }

    // The three files of profile name, byte for byte as the live files of a
    // run tagged tag were.
    void ExpectProfileHolds(const std::wstring& name, const std::string& tag) {
        for (auto file : kProfileFileSet)
            EXPECT_EQ(ReadFileBytes(folder_.Dock().SavedFile(name, file)), FileContent(tag, file))
                << Utf8FromWide(name) << "\\" << Utf8FromWide(std::wstring(file));
    }

    // Starts the stand-in dock in the dock folder and returns once it runs
    // with its window.
    std::unique_ptr<ChildProcess> StartDock() {
        std::unique_ptr<ChildProcess> dock;
        EXPECT_TRUE(StartStandInDock(dock, dockExe_));
        EXPECT_TRUE(IsDockRunning());
        EXPECT_TRUE(WaitUntil([&] { return DockStarts(folder_.Path()).size() == 1; }));
        return dock;
    }

    // One "/auto" run that ends by itself without a message box; then the
    // dock it started is ended, as a user's next log-in finds it closed.
    void RunAutoAndCloseTheDock(size_t docksStartedBefore) {
        const WindowlessRun run = RunWithoutWindow(folder_.Path(), L"/auto");
        ASSERT_TRUE(run.exitCode.has_value()) << "the program did not end by itself";
        EXPECT_EQ(*run.exitCode, 0u);
        EXPECT_TRUE(run.messages.empty());
        ASSERT_TRUE(WaitUntil([&] { return DockStarts(folder_.Path()).size() == docksStartedBefore + 1; }))
            << "the dock was not started";
        started_.EndAll();
        ASSERT_TRUE(WaitUntil([] { return !IsDockRunning(); }));
    }

    // Everything in the dock folder but the stand-in dock's record of its
    // starts.
    Tree DockFolderTree() const {
        Tree tree = TreeWithBytes(folder_.Path());
        tree.erase(L"Tessarine.started.txt");
        return tree;
    }

    // The docks started since the test began, by the test or by the program;
    // the program itself is ended by its ChildProcess.
    NewProcessesEnder started_{{L"Tessarine.exe"}};
    TempDockFolder folder_;
    // The working directory the test gives the program, apart from its folder.
    TempDockFolder elsewhere_{L"elsewhere"};
    std::wstring program_;
    std::wstring dockExe_;
};

TEST_F(AutoRunTest, WithTheDockNotRunningBacksUpStartsTheDockAndEndsWithoutAWindow) {
    folder_.WriteLiveFiles("first");
    ChildProcess program(program_, L"/auto", elsewhere_.Path(), false);
    const RunSeen seen = WatchRun(program);

    ASSERT_TRUE(seen.exitCode.has_value()) << "the program did not end by itself";
    EXPECT_EQ(*seen.exitCode, 0u);
    EXPECT_TRUE(seen.messageBoxes.empty()) << "a message box appeared: " << Utf8FromWide(MessageBoxText(seen.messageBoxes[0]));
    EXPECT_TRUE(seen.otherWindows.empty()) << "windows appeared:" << Narrow(seen.otherWindows);

    // The backup: autobackup-1 alone, holding the live files.
    ExpectProfileHolds(L"autobackup-1", "first");
    EXPECT_EQ(TreeListing(folder_.Dock().Profiles()),
              (std::vector<std::wstring>{L"autobackup-1\\", L"autobackup-1\\DockItems.xml",
                                         L"autobackup-1\\DockletsData.xml", L"autobackup-1\\Settings.xml"}));
    for (auto file : kProfileFileSet)
        EXPECT_EQ(ReadFileBytes(folder_.Dock().LiveFile(file)), FileContent("first", file)) << "a live file changed";

    // The dock: started once, in its own folder, with no arguments.
    ASSERT_TRUE(WaitUntil([&] { return !DockStarts(folder_.Path()).empty(); })) << "the dock was not started";
    const auto starts = DockStarts(folder_.Path());
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(SameFolder(starts[0].workingDirectory, folder_.Path()))
        << "the dock started in " << Utf8FromWide(starts[0].workingDirectory);
    EXPECT_EQ(starts[0].arguments, L"");
    EXPECT_EQ(started_.Started().size(), 1u) << "more than one dock runs";

    // Our program kept the working directory it was given, and wrote nothing
    // there. The one other directory it may be seen in is the dock's folder,
    // for the length of the dock's start only: Wine's shell moves the caller
    // into the working directory it hands on and back again, once for its one
    // start. That start is the run's last step, and the run may end before the
    // move back is seen, so the last directory seen may be either; the run
    // with a box after the start (UnkeptAutoRun) sees where it is after it.
    ASSERT_FALSE(seen.workingDirectories.empty()) << "the program's working directory could not be read";
    EXPECT_TRUE(SameFolder(seen.workingDirectories.front(), elsewhere_.Path()));
    EXPECT_LE(std::count_if(seen.workingDirectories.begin(), seen.workingDirectories.end(),
                            [&](const std::wstring& directory) { return SameFolder(directory, folder_.Path()); }),
              1)
        << "the program's working directory was the dock's folder more than once";
    for (const std::wstring& directory : seen.workingDirectories)
        EXPECT_TRUE(SameFolder(directory, elsewhere_.Path()) || SameFolder(directory, folder_.Path()))
            << "the program's working directory became " << Utf8FromWide(directory);
    EXPECT_TRUE(TreeListing(elsewhere_.Path()).empty()) << "something was written into the working directory";
}

TEST_F(AutoRunTest, WithTheDockRunningOnlyTheMessageBoxAppearsAndNothingIsTouched) {
    folder_.WriteLiveFiles("live");
    folder_.WriteProfile(L"autobackup-1", "one");
    folder_.WriteProfile(L"autobackup-2", "two");
    const std::unique_ptr<ChildProcess> dock = StartDock();
    const auto before = TreeWithBytes(folder_.Path());

    ChildProcess program(program_, L"/auto", folder_.Path(), false);
    const RunSeen seen = WatchRun(program, [](HWND box) {
        EXPECT_EQ(MessageBoxText(box), kDockRunningTryAgain);
        EXPECT_EQ(WindowText(box), kAppTitle);
        PressOk(box);
    });

    ASSERT_TRUE(seen.exitCode.has_value()) << "the program did not end after OK";
    EXPECT_EQ(*seen.exitCode, 0u);
    EXPECT_EQ(seen.messageBoxes.size(), 1u);
    EXPECT_TRUE(seen.otherWindows.empty()) << "windows appeared:" << Narrow(seen.otherWindows);
    EXPECT_EQ(TreeWithBytes(folder_.Path()), before) << "the dock folder changed";
    EXPECT_EQ(DockStarts(folder_.Path()).size(), 1u) << "a second dock was started";
    EXPECT_EQ(started_.Started(), std::vector<DWORD>{dock->Id()});
}

TEST_F(AutoRunTest, SuccessiveRunsKeepTheLastThreeGenerationsWithoutNesting) {
    // Five runs: from the fourth on every generation folder exists already,
    // which is where a plain folder copy would nest instead of replacing.
    const std::vector<std::string> runs = {"run1", "run2", "run3", "run4", "run5"};
    for (size_t run = 0; run < runs.size(); ++run) {
        SCOPED_TRACE("after " + runs[run]);
        folder_.WriteLiveFiles(runs[run]);
        RunAutoAndCloseTheDock(run);

        std::vector<std::wstring> expected;
        const size_t generations = std::min<size_t>(run + 1, 3);
        for (size_t g = 1; g <= generations; ++g) {
            const std::wstring name = L"autobackup-" + std::to_wstring(g);
            ExpectProfileHolds(name, runs[run + 1 - g]);
            expected.push_back(name + L"\\");
            for (auto file : kProfileFileSet) expected.push_back(name + L"\\" + std::wstring(file));
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(TreeListing(folder_.Dock().Profiles()), expected);
    }
}

TEST_F(AutoRunTest, WhatTheUserKeepsInTheNewestGenerationStaysThere) {
    // A note and a folder of the user's own in autobackup-1, beside the
    // dock's files.
    folder_.WriteProfile(L"autobackup-1", "run0");
    const std::wstring first = folder_.Dock().Profile(L"autobackup-1");
    WriteFileBytes(first + L"\\note.txt", "mine");
    MakeFolder(first + L"\\icons");
    WriteFileBytes(first + L"\\icons\\dock.png", "picture");
    const std::vector<std::wstring> usersFiles = {L"icons\\", L"icons\\dock.png", L"note.txt"};

    const std::vector<std::string> runs = {"run1", "run2", "run3", "run4"};
    for (size_t run = 0; run < runs.size(); ++run) {
        SCOPED_TRACE("after " + runs[run]);
        folder_.WriteLiveFiles(runs[run]);
        RunAutoAndCloseTheDock(run);

        // Each generation holds the dock's files of its run and, as every
        // generation was the newest once, the user's files too.
        std::vector<std::wstring> expected;
        for (size_t g = 1; g <= std::min<size_t>(run + 2, 3); ++g) {
            const std::wstring name = L"autobackup-" + std::to_wstring(g);
            ExpectProfileHolds(name, g <= run + 1 ? runs[run + 1 - g] : "run0");
            expected.push_back(name + L"\\");
            for (auto file : kProfileFileSet) expected.push_back(name + L"\\" + std::wstring(file));
            for (const auto& mine : usersFiles) expected.push_back(name + L"\\" + mine);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(TreeListing(folder_.Dock().Profiles()), expected);
        EXPECT_EQ(ReadFileBytes(first + L"\\note.txt"), "mine");
        EXPECT_EQ(ReadFileBytes(first + L"\\icons\\dock.png"), "picture");
    }
}

TEST_F(AutoRunTest, InteractiveStartWithTheDockRunningShowsOneMessageBoxAndLoadsNoList) {
    folder_.WriteLiveFiles("live");
    folder_.WriteProfile(L"work", "w");
    const std::unique_ptr<ChildProcess> dock = StartDock();
    const auto before = TreeWithBytes(folder_.Path());

    ChildProcess program(program_, L"", folder_.Path(), false);
    const auto started = std::chrono::steady_clock::now();
    const RunSeen seen = WatchRun(program, [&](HWND box) {
        const auto shownAfter =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        RecordProperty("messageBoxAfterMs", static_cast<int>(shownAfter.count()));
        EXPECT_EQ(MessageBoxText(box), kDockRunningAtStart);
        EXPECT_EQ(WindowText(box), kAppTitle);
        // While the box is up the main window exists, hidden, with its list
        // still empty and no list line in its status pane.
        HWND main = nullptr;
        for (HWND window : TopLevelWindowsOf(program.Id(), false))
            if (WindowClass(window) == L"TformManager") main = window;
        EXPECT_NE(main, nullptr);
        bool sawList = false, sawPane = false;
        for (HWND child : main ? ChildWindows(main) : std::vector<HWND>{}) {
            if (WindowClass(child) == L"ListBox") {
                sawList = true;
                EXPECT_EQ(::SendMessageW(child, LB_GETCOUNT, 0, 0), 0) << "the list was loaded";
            }
            if (::lstrcmpiW(WindowClass(child).c_str(), L"RichEdit50W") == 0) {
                sawPane = true;
                const std::wstring pane = WindowText(child);
                EXPECT_TRUE(pane.starts_with(L"Status-messages:") && pane.find(L"Backup") == std::wstring::npos)
                    << "status pane: " << Utf8FromWide(pane);
            }
        }
        EXPECT_TRUE(sawList && sawPane) << "the main window's list or status pane was not found";
        PressOk(box);
    });

    ASSERT_TRUE(seen.exitCode.has_value()) << "the program did not end after OK";
    EXPECT_EQ(*seen.exitCode, 0u);
    EXPECT_EQ(seen.messageBoxes.size(), 1u);
    EXPECT_TRUE(WindowsShownTooSoonOrBesideTheMain(seen).empty()) << "windows appeared:" << Narrow(seen.otherWindows);
    EXPECT_EQ(TreeWithBytes(folder_.Path()), before) << "the dock folder changed";
    EXPECT_EQ(started_.Started(), std::vector<DWORD>{dock->Id()}) << "a second dock was started";
}

// An automatic run that could not keep the dock's files: what stands in its
// way for the whole run, what the box must name and why, and what it must
// say the automatic profiles hold.
struct UnkeptCase {
    const char* what;
    // Lays the fault out in the dock folder; what it returns keeps it there
    // until the run has ended.
    std::function<std::shared_ptr<void>(TempDockFolder&)> fault;
    std::wstring named;  // in the dock folder
    std::wstring why;
    std::wstring holdsNow;
};

const UnkeptCase kUnkeptCases[] = {
    {"a live file held unshared",
     [](TempDockFolder& folder) {
         folder.WriteGenerations({"one", "two", "three"});
         return std::make_shared<LockedFile>(folder.Path() + L"DockletsData.xml", Holder::Dock);
     },
     L"DockletsData.xml", L"another program holds it open",
     L"\"autobackup-1\" holds the backup of "},
    {"a file named profiles",
     [](TempDockFolder& folder) {
         WriteFileBytes(folder.Path() + L"profiles", "a file in the folder's place");
         return std::shared_ptr<void>();
     },
     L"profiles", L"a file of that name is in its place", L"There is no automatic backup yet"},
};

void PrintTo(const UnkeptCase& c, std::ostream* os) { *os << c.what; }

class UnkeptAutoRun : public AutoRunTest, public testing::WithParamInterface<UnkeptCase> {};

// Started, as at log-in, in a working directory that is not the dock's
// folder. The box comes after the dock's start, so while it shows the start
// is over: the program must be back in its own working directory (a start
// that moved it into the dock's folder would leave it there), and the dock
// must have started in its folder (a start that forgot it would start the
// dock where the program is).
TEST_P(UnkeptAutoRun, StartsTheDockThenShowsOneBoxInFrontAndEndsWithItsCode) {
    const UnkeptCase& c = GetParam();
    folder_.WriteLiveFiles("live");
    const std::shared_ptr<void> fault = c.fault(folder_);
    const Tree before = DockFolderTree();

    ChildProcess program(program_, L"/auto", elsewhere_.Path(), false);
    std::wstring text;
    const RunSeen seen = WatchRun(program, [&](HWND box) {
        EXPECT_TRUE(IsDockRunning()) << "the box came before the dock was started";
        const std::wstring directory = WorkingDirectoryOf(program.Handle()).value_or(L"(unread)");
        EXPECT_TRUE(SameFolder(directory, elsewhere_.Path()))
            << "after the dock's start the program's working directory is " << Utf8FromWide(directory);
        EXPECT_NE(::GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "the box may stay behind other windows";
        EXPECT_EQ(WindowText(box), kAppTitle);
        text = MessageBoxText(box);
        PressOk(box);
    });

    ASSERT_TRUE(seen.exitCode.has_value()) << "the program did not end after OK";
    EXPECT_EQ(*seen.exitCode, kBackupIncomplete);
    EXPECT_EQ(seen.messageBoxes.size(), 1u);
    EXPECT_TRUE(seen.otherWindows.empty()) << "windows appeared:" << Narrow(seen.otherWindows);
    for (const std::wstring& part : {L"\"" + folder_.Path() + c.named + L"\"", c.why, c.holdsNow})
        EXPECT_NE(text.find(part), std::wstring::npos)
            << "the box does not say " << Utf8FromWide(part) << "; it says: " << Utf8FromWide(text);
    ASSERT_TRUE(WaitUntil([&] { return !DockStarts(folder_.Path()).empty(); })) << "the dock was not started";
    const auto starts = DockStarts(folder_.Path());
    EXPECT_EQ(starts.size(), 1u) << "more than one dock was started";
    EXPECT_TRUE(SameFolder(starts[0].workingDirectory, folder_.Path()))
        << "the dock started in " << Utf8FromWide(starts[0].workingDirectory);
    EXPECT_EQ(DockFolderTree(), before) << "the dock folder changed";
    EXPECT_TRUE(TreeListing(elsewhere_.Path()).empty()) << "something was written into the working directory";
}

INSTANTIATE_TEST_SUITE_P(Fault, UnkeptAutoRun, testing::ValuesIn(kUnkeptCases), NamedByWhat());
}  // namespace
