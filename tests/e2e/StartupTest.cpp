// The real program started under Wine: the run mode its first argument
// chooses, seen from outside as a person would.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "support/Processes.h"
#include "support/TempDockFolder.h"

namespace {
using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so each starts with its own folder: live files,
// both programs and no profile. A test that needs profiles writes them before it starts the
// program.
class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        folder_.WriteLiveFiles("live");
        program_ = folder_.CopyProgram(L"TessarineProfileManager.exe");
        folder_.CopyProgram(L"Tessarine.exe");
    }
    void TearDown() override {
        // A dock started by the program must not outlive the test.
        for (DWORD id : ProcessesNamed(L"Tessarine.exe")) {
            // SYNCHRONIZE is needed for the wait below, PROCESS_TERMINATE alone would not allow
            // it. The handle is null if the process has ended since it was listed, and there is
            // nothing left to end.
            UniqueHandle dock(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
            if (dock) {
                ::TerminateProcess(dock.get(), 0);
                ::WaitForSingleObject(dock.get(), 5000);
            }
        }
    }

    // Polls until a window of the main form's class shows; returns null when the wait runs out, so
    // callers check for that first.
    HWND WaitForMainWindow(const ChildProcess& process) {
        HWND found = nullptr;
        WaitUntil([&] {
            for (HWND window : TopLevelWindowsOf(process.Id(), true))
                if (WindowClass(window) == L"TformManager") found = window;
            return found != nullptr;
        });
        return found;
    }

    // Destroyed only after TearDown, when the docks that ran from it have been ended.
    TempDockFolder folder_;
    std::wstring program_;
};

TEST_F(StartupTest, AutoModeShowsNoWindowAndEndsWithCodeZero) {
    ChildProcess process(program_, L"/auto", folder_.Path());
    bool sawWindow = false;
    std::optional<DWORD> exitCode;
    // Watch for any visible window while it runs.
    WaitUntil([&] {
        for (HWND window : TopLevelWindowsOf(process.Id(), true)) {
            RECT r;
            ::GetWindowRect(window, &r);
            // A window without area shows nothing to a person, so it does not count: a rectangle
            // from 0,0 to 0,0 fails both comparisons.
            if (r.right > r.left && r.bottom > r.top) sawWindow = true;
        }
        // Asked with no wait, after the windows, so that the loop keeps looking until the program
        // ends or 30 seconds are over.
        exitCode = process.WaitForExit(0ms);
        return exitCode.has_value();
    }, 30000ms);
    ASSERT_TRUE(exitCode.has_value()) << "the program did not end by itself";
    EXPECT_EQ(*exitCode, 0u);
    EXPECT_FALSE(sawWindow);
}

TEST_F(StartupTest, InteractiveModeShowsTheMainWindowWithTheListLine) {
    folder_.WriteProfile(L"work", "w");
    folder_.WriteProfile(L"gaming", "g");
    ChildProcess process(program_, L"", folder_.Path());
    HWND main = WaitForMainWindow(process);
    ASSERT_NE(main, nullptr) << "no main window appeared";
    EXPECT_EQ(WindowText(main), L"Tessarine Profile Manager");

    HWND pane = nullptr;
    // Windows compares class names without regard to case, and so does this search.
    for (HWND child : ChildWindows(main))
        if (::lstrcmpiW(WindowClass(child).c_str(), L"RichEdit50W") == 0) pane = child;
    ASSERT_NE(pane, nullptr);
    // The count is 2 for "work" and "gaming"; the live files are not counted.
    EXPECT_EQ(WindowText(pane), L"Status-messages:\r\n* 2 Backups loaded.\r\n");

    // Closing the main window ends the program normally.
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    const auto exitCode = process.WaitForExit(15000ms);
    ASSERT_TRUE(exitCode.has_value()) << "the program did not end after its window was closed";
    EXPECT_EQ(*exitCode, 0u);
}

TEST_F(StartupTest, SecondArgumentAutoIsInteractive) {
    ChildProcess process(program_, L"x /auto", folder_.Path());
    HWND main = WaitForMainWindow(process);
    ASSERT_NE(main, nullptr);
    // SetUp makes no profile, so this folder could only come from the run itself.
    EXPECT_FALSE(FolderExists(folder_.Path() + L"profiles")) << "no backup may be made in interactive mode";
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    // A program still running after 15 seconds gives an empty optional, which fails here just as
    // another exit code does.
    EXPECT_EQ(process.WaitForExit(15000ms), std::optional<DWORD>(0));
}
}  // namespace
