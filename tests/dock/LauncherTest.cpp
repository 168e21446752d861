#include "dock/Launcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "dock/DockDetection.h"
#include "dock/SystemDock.h"
#include "support/DockStarts.h"
#include "support/NewProcesses.h"
#include "support/TempDockFolder.h"

namespace {
struct SplitCase {
    const wchar_t* commandLine;
    LaunchParts expected;
};

class SplitCommandLineTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTable, SplitsProgramFromParameters) {
    const LaunchParts parts = SplitCommandLine(GetParam().commandLine);
    EXPECT_EQ(parts.program, GetParam().expected.program);
    EXPECT_EQ(parts.parameters, GetParam().expected.parameters);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SplitCommandLineTable,
    testing::Values(
        SplitCase{L"C:\\Apps\\Tessarine\\Tessarine.exe", {L"C:\\Apps\\Tessarine\\Tessarine.exe", L""}},
        // Unquoted, a blank is part of the program: nothing is split off.
        SplitCase{L"C:\\My Apps\\Tessarine.exe -x", {L"C:\\My Apps\\Tessarine.exe -x", L""}},
        SplitCase{L"\"C:\\My Apps\\Tessarine.exe\" -x", {L"C:\\My Apps\\Tessarine.exe", L"-x"}},
        SplitCase{L"\"C:\\My Apps\\Tessarine.exe\"", {L"C:\\My Apps\\Tessarine.exe", L""}},
        SplitCase{L"\"C:\\My Apps\\Tessarine.exe", {L"\"C:\\My Apps\\Tessarine.exe", L""}},
        SplitCase{L"   \"C:\\Apps\\Tessarine.exe\" -x", {L"C:\\Apps\\Tessarine.exe", L"-x"}},
        SplitCase{L"\"C:\\Apps\\Tessarine.exe\"     -x -y   ", {L"C:\\Apps\\Tessarine.exe", L"-x -y"}},
        SplitCase{L"\"C:\\Apps\\Tessarine.exe\"-x", {L"C:\\Apps\\Tessarine.exe", L"-x"}},
        SplitCase{L"\"  C:\\Apps\\Tessarine.exe \" -x", {L"C:\\Apps\\Tessarine.exe", L"-x"}},
        // Quotes after the first pair belong to the parameters.
        SplitCase{L"\"a.exe\" \"one two\"", {L"a.exe", L"\"one two\""}},
        SplitCase{L"\t\r\n C:\\Apps\\Tessarine.exe\x01\x1f\x20\r\n", {L"C:\\Apps\\Tessarine.exe", L""}},
        SplitCase{L"\"\t\x05" L"C:\\Apps\\Tessarine.exe\x07\" \x02-x\x03", {L"C:\\Apps\\Tessarine.exe", L"-x"}},
        // Characters above 32 are kept, also outside ASCII.
        SplitCase{L"\u00A0" L"C:\\Dock\u00E9\\Tessarine.exe\u00A0", {L"\u00A0" L"C:\\Dock\u00E9\\Tessarine.exe\u00A0", L""}},
        SplitCase{L"", {L"", L""}},
        SplitCase{L"  \t ", {L"", L""}},
        SplitCase{L"\"", {L"\"", L""}},
        SplitCase{L"\"\"", {L"", L""}},
        SplitCase{L"\"\" -x", {L"", L"-x"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return "case" + std::to_string(info.index); });

// This process's working directory.
std::wstring CurrentDirectory() {
    std::wstring directory(::GetCurrentDirectoryW(0, nullptr), L'\0');
    directory.resize(::GetCurrentDirectoryW(static_cast<DWORD>(directory.size()), directory.data()));
    return directory;
}

// This process in folder as its working directory while it lives; then back
// where it was.
class WorkingDirectoryIn {
public:
    explicit WorkingDirectoryIn(const std::wstring& folder)
        : previous_(CurrentDirectory()), moved_(::SetCurrentDirectoryW(folder.c_str()) != FALSE) {}
    ~WorkingDirectoryIn() { ::SetCurrentDirectoryW(previous_.c_str()); }
    WorkingDirectoryIn(const WorkingDirectoryIn&) = delete;
    WorkingDirectoryIn& operator=(const WorkingDirectoryIn&) = delete;
    bool Moved() const noexcept { return moved_; }

private:
    std::wstring previous_;
    bool moved_;
};

// Starts of the real stand-in dock through the shell, called from a working
// directory of the test's own: a start that forgot the dock's folder would
// start the dock there, and one that moved us into the dock's folder to start
// it would leave us there.
class RealLaunch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(IsDockRunning()) << "a Tessarine.exe from elsewhere is running";
        ASSERT_TRUE(inCaller_.Moved());
    }
    void TearDown() override { leftovers_.EndAll(); }

    void ExpectStillInCallersFolder() const {
        EXPECT_TRUE(SameFolder(CurrentDirectory(), caller_.Path()))
            << "the start left us in " << Utf8FromWide(CurrentDirectory());
    }

    // Waits for the dock's start to be recorded and for its process.
    std::vector<DockStart> WaitForOneStart(const TempDockFolder& folder) {
        EXPECT_TRUE(WaitUntil([&] { return !DockStarts(folder.Path()).empty(); })) << "the dock did not start";
        EXPECT_TRUE(WaitUntil([] { return IsDockRunning(); }));
        return DockStarts(folder.Path());
    }

    NewProcessesEnder leftovers_{{L"Tessarine.exe"}};
    TempDockFolder caller_{L"caller"};
    WorkingDirectoryIn inCaller_{caller_.Path()};
};

TEST_F(RealLaunch, SystemDockStartsTheDockInTheProgramFolder) {
    TempDockFolder folder;
    folder.CopyProgram(L"Tessarine.exe");
    SystemDock dock(folder.Dock().DockExecutable(), folder.Path(), nullptr);
    EXPECT_FALSE(dock.IsDockRunning());

    dock.StartDock();
    ExpectStillInCallersFolder();
    const auto starts = WaitForOneStart(folder);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(SameFolder(starts[0].workingDirectory, folder.Path()))
        << "started in " << Utf8FromWide(starts[0].workingDirectory);
    EXPECT_EQ(starts[0].arguments, L"");
    EXPECT_TRUE(dock.IsDockRunning());

    leftovers_.EndAll();
    EXPECT_TRUE(WaitUntil([&] { return !dock.IsDockRunning(); }));
}

TEST_F(RealLaunch, QuotedProgramWithBlanksGetsItsParametersAndWorkingDirectory) {
    TempDockFolder folder(L"my dock");
    const std::wstring dockExe = folder.CopyProgram(L"Tessarine.exe");
    LaunchCommand(L"  \"" + dockExe + L"\"   -x -y ", nullptr, folder.Path());
    ExpectStillInCallersFolder();
    const auto starts = WaitForOneStart(folder);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(SameFolder(starts[0].workingDirectory, folder.Path()))
        << "started in " << Utf8FromWide(starts[0].workingDirectory);
    EXPECT_EQ(starts[0].arguments, L"-x -y");
}

// The windows of this process that show while work runs on a thread of its
// own, by class and caption, each answered as a person would so that work
// can go on; work must end within the usual wait.
std::vector<std::wstring> WindowsShownWhile(std::function<void()> work) {
    const std::vector<HWND> before = TopLevelWindowsOf(::GetCurrentProcessId(), true);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([work = std::move(work), done] {
        work();
        *done = true;
    });
    std::vector<std::wstring> shown;
    const bool ended = WaitUntil([&] {
        // Looked at before asking whether the work ended, so that a window
        // shown until its last moment is seen.
        const bool workEnded = *done;
        for (HWND window : TopLevelWindowsOf(::GetCurrentProcessId(), true)) {
            if (std::find(before.begin(), before.end(), window) != before.end()) continue;
            shown.push_back(WindowClass(window) + L" \"" + WindowText(window) + L"\"");
            if (WindowClass(window) == L"#32770")
                PressOk(window);
            else
                ::PostMessageW(window, WM_CLOSE, 0, 0);
        }
        return workEnded;
    });
    EXPECT_TRUE(ended) << "the work did not end";
    if (ended)
        worker.join();
    else
        worker.detach();
    return shown;
}

TEST_F(RealLaunch, AMissingProgramStartsNothingAndReportsNothing) {
    // The dock is missing from its folder; a dock in the working directory
    // is not the one named.
    TempDockFolder folder;
    TempDockFolder working(L"working");
    working.CopyProgram(L"Tessarine.exe");
    const std::vector<std::wstring> shown =
        WindowsShownWhile([&] { LaunchCommand(folder.Path() + L"Tessarine.exe", nullptr, working.Path()); });
    EXPECT_TRUE(shown.empty()) << "shown: " << Utf8FromWide(shown.front());
    EXPECT_TRUE(leftovers_.Started().empty()) << "a dock was started";
    EXPECT_TRUE(DockStarts(working.Path()).empty());
}
}  // namespace
