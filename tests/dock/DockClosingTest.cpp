// Which running processes are "the dock of this folder": the ones whose
// executable is this folder's Tessarine.exe, by its full path.
#include "dock/DockClosing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "support/CaseNames.h"
#include "support/Processes.h"
#include "support/StandInDock.h"
#include "support/TempDockFolder.h"

namespace {
constexpr wchar_t kDock[] = L"C:\\Apps\\Tessarine\\Tessarine.exe";

struct ImageCase {
    const char* what;
    std::vector<ProcessImage> processes;
    std::vector<DWORD> expected;
};

class ProcessesRunningFromTable : public testing::TestWithParam<ImageCase> {};

TEST_P(ProcessesRunningFromTable, FindsTheProcessesOfThisExecutableOnly) {
    EXPECT_EQ(ProcessesRunningFrom(GetParam().processes, kDock), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ProcessesRunningFromTable,
    testing::Values(
        ImageCase{"no processes", {}, {}},
        ImageCase{"the dock of this folder", {{4, L"C:\\Windows\\explorer.exe"}, {300, kDock}}, {300}},
        ImageCase{"another case is the same path", {{300, L"c:\\apps\\TESSARINE\\tessarine.EXE"}}, {300}},
        ImageCase{"the literal prefix is the same path", {{300, L"\\\\?\\C:\\Apps\\Tessarine\\Tessarine.exe"}}, {300}},
        ImageCase{"forward slashes are separators", {{300, L"C:/Apps/Tessarine/Tessarine.exe"}}, {300}},
        ImageCase{"every dock of this folder, in order", {{500, kDock}, {120, L"C:\\x.exe"}, {200, kDock}}, {500, 200}},
        ImageCase{"the same name in another folder", {{300, L"D:\\Other\\Tessarine.exe"}}, {}},
        ImageCase{"a folder whose name starts alike", {{300, L"C:\\Apps\\Tessarine2\\Tessarine.exe"}}, {}},
        ImageCase{"a subfolder of this folder", {{300, L"C:\\Apps\\Tessarine\\old\\Tessarine.exe"}}, {}},
        ImageCase{"another program of this folder", {{300, L"C:\\Apps\\Tessarine\\TessarineProfileManager.exe"}}, {}},
        ImageCase{"a longer name that contains the dock's", {{300, L"C:\\Apps\\Tessarine\\OldTessarine.exe"}}, {}},
        ImageCase{"a path that could not be read", {{300, L""}}, {}},
        ImageCase{"this folder and another: only this one's",
                  {{300, L"D:\\Other\\Tessarine.exe"}, {301, kDock}}, {301}}),
    NamedByWhat());

TEST(ProcessesRunningFrom, ComparesLettersBeyondASCIIWithoutRegardToCase) {
    const std::vector<ProcessImage> processes = {{7, L"C:\\\u00C6r\u00F8 \u0414\u043E\u043A\\Tessarine.exe"},
                                                 {8, L"C:\\\u00C6r\u00F8 \u0414\u043E\u043A2\\Tessarine.exe"}};
    EXPECT_EQ(ProcessesRunningFrom(processes, L"c:\\\u00E6R\u00D8 \u0434\u041E\u041A\\tessarine.exe"),
              std::vector<DWORD>{7});
}

TEST(RunningProcessImages, ListsThisTestProgramWithItsFullPath) {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    EXPECT_EQ(ProcessesRunningFrom(RunningProcessImages(), std::wstring(path, length)),
              std::vector<DWORD>{::GetCurrentProcessId()});
}

// The stand-in dock of a folder asked to close for real: the close step says
// whether a dock of the folder ended and whether one did not, which the
// switch needs when the detection by name would miss it. A dock run as
// administrator is laid out by refusing the close requests as Windows
// refuses messages from a program that is not elevated to one that is.
struct ClosingCase {
    const char* what;
    const wchar_t* arguments;  // the dock's, or null: no dock runs
    bool runsElevated;
    bool ended;
    bool stillRunning;
};

const ClosingCase kClosings[] = {
    {"no dock runs", nullptr, false, false, false},
    {"a dock that closes", L"", false, true, false},
    {"a dock that refuses to close", L"/refuse-close", false, false, true},
    {"a dock run as administrator", L"", true, false, true},
};

BOOL WINAPI RefusedAsToAnElevatedWindow(HWND, UINT, WPARAM, LPARAM) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

class ClosingRealDocks : public testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingRealDocks, SayWhetherADockEndedAndWhetherOneDidNot) {
    using namespace std::chrono_literals;
    const ClosingCase& c = GetParam();
    TempDockFolder folder;
    const std::wstring exe = folder.CopyProgram(L"Tessarine.exe");
    std::unique_ptr<ChildProcess> dock;
    if (c.arguments) {
        ASSERT_TRUE(StartStandInDock(dock, exe, c.arguments));
    }
    const auto start = std::chrono::steady_clock::now();
    const ClosedDocks closed =
        CloseProcessesRunningFrom(exe, 5000, c.runsElevated ? RefusedAsToAnElevatedWindow : ::PostMessageW);
    EXPECT_EQ(closed.anyEnded, c.ended);
    EXPECT_EQ(closed.anyStillRunning, c.stillRunning);
    EXPECT_EQ(closed.refusedAsElevated, c.runsElevated);
    // A request that could not be delivered is not waited for.
    if (c.runsElevated) {
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
    if (dock) {
        EXPECT_EQ(dock->WaitForExit(0ms).has_value(), c.ended) << "the dock's state is not what was said";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ClosingRealDocks, testing::ValuesIn(kClosings), NamedByWhat());
}  // namespace
