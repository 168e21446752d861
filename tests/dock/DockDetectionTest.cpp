#include "dock/DockDetection.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "support/NewProcesses.h"
#include "support/Processes.h"
#include "support/StandInDock.h"
#include "support/TempDockFolder.h"

namespace {
struct FindCase {
    const char* what;
    // The order matters: the first match that can be opened wins, so docks 500 and 200 in this
    // order give 500, not the lower id.
    std::vector<ProcessEntry> processes;
    std::set<DWORD> unopenable;  // the ids we may not open (another user's, or ended); every other one opens
    // 0 stands for "no dock found".
    DWORD expected;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of FindCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.what; }

class FindProcessIdTable : public testing::TestWithParam<FindCase> {};

TEST_P(FindProcessIdTable, FindsTheFirstProcessWeCanOpenWhoseNameContainsTheDockExecutable) {
    const FindCase& c = GetParam();
    // Takes the place of really opening a process, which lets a case lay out another user's dock
    // without a second user.
    const auto canOpen = [&](DWORD id) { return !c.unopenable.contains(id); };
    EXPECT_EQ(FindProcessIdIn(c.processes, L"Tessarine.exe", canOpen), c.expected) << c.what;
}

// A dock started by another spelling of its name ("TESSARINE.EXE" typed in a
// shortcut) is the same program, and it writes its files over a restore all
// the same when it ends; so is a longer name holding it in any case.
INSTANTIATE_TEST_SUITE_P(
    Rules, FindProcessIdTable,
    testing::Values(
        FindCase{"no processes at all", {}, {}, 0},
        FindCase{"the dock not running", {{0, L"[System Process]"}, {4, L"System"}, {120, L"explorer.exe"}}, {}, 0},
        FindCase{"the dock running",
                 {{0, L"[System Process]"}, {120, L"explorer.exe"}, {300, L"Tessarine.exe"}}, {}, 300},
        FindCase{"two docks: the first in the list is enough",
                 {{500, L"Tessarine.exe"}, {120, L"explorer.exe"}, {200, L"Tessarine.exe"}}, {}, 500},
        FindCase{"a match we cannot open is not the end of the walk",
                 {{300, L"Tessarine.exe"}, {301, L"Tessarine.exe"}}, {300}, 301},
        FindCase{"the first entry counts like any other", {{32, L"Tessarine.exe"}, {120, L"explorer.exe"}}, {}, 32},
        FindCase{"the first entry alone", {{32, L"Tessarine.exe"}}, {}, 32},
        FindCase{"lower case is the same name", {{300, L"tessarine.exe"}}, {}, 300},
        FindCase{"upper case is the same name", {{300, L"TESSARINE.EXE"}}, {}, 300},
        FindCase{"only the extension in upper case", {{300, L"Tessarine.EXE"}}, {}, 300},
        FindCase{"mixed case among other processes",
                 {{4, L"System"}, {120, L"explorer.exe"}, {300, L"tEsSaRiNe.ExE"}, {310, L"notepad.exe"}}, {}, 300},
        FindCase{"a longer name before it", {{300, L"OldTessarine.exe"}}, {}, 300},
        FindCase{"a longer name after it", {{300, L"Tessarine.exe.bak"}}, {}, 300},
        FindCase{"a longer name in other cases on both sides", {{300, L"MYTESSARINE.EXE2"}}, {}, 300},
        FindCase{"the name without its extension", {{300, L"Tessarine"}}, {}, 0},
        FindCase{"the name cut short in any case", {{300, L"TESSARINE.EX"}, {301, L"essarine.exe"}}, {}, 0},
        FindCase{"another spelling after a match does not undo it",
                 {{300, L"Tessarine.exe"}, {400, L"tessarine.exe"}}, {}, 300},
        FindCase{"our dock before another user's that we cannot open",
                 {{300, L"Tessarine.exe"}, {120, L"explorer.exe"}, {900, L"Tessarine.exe"}}, {900}, 300},
        FindCase{"our dock after another user's that we cannot open",
                 {{900, L"Tessarine.exe"}, {120, L"explorer.exe"}, {300, L"Tessarine.exe"}}, {900}, 300},
        FindCase{"our upper-case dock after another user's that we cannot open",
                 {{900, L"Tessarine.exe"}, {300, L"TESSARINE.EXE"}}, {900}, 300},
        FindCase{"only docks we cannot open", {{900, L"Tessarine.exe"}, {901, L"tessarine.exe"}}, {900, 901}, 0},
        FindCase{"other processes we cannot open do not matter",
                 {{120, L"explorer.exe"}, {300, L"Tessarine.exe"}}, {120}, 300}),
    [](const testing::TestParamInfo<FindCase>& info) { return "case" + std::to_string(info.index); });

// Since 0 is also the answer of a search that found nothing, it must not pass for a running
// process.
TEST(ProcessExists, IdZeroIsNoProcessAndThisProgramIsOne) {
    EXPECT_FALSE(ProcessExists(0));
    EXPECT_TRUE(ProcessExists(::GetCurrentProcessId()));
}

TEST(RunningProcesses, ListsThisTestProgramWithItsExecutableName) {
    // The test program is a real process; its name must come through whole.
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring own(path, length);
    // Keeps what follows the last backslash, because the process list gives names without their
    // folder.
    const std::wstring ownName = own.substr(own.find_last_of(L'\\') + 1);
    // The comparison in the loop runs only for our own id; without this flag a list that lacks our
    // process would pass.
    bool found = false;
    for (const ProcessEntry& process : RunningProcesses())
        if (process.id == ::GetCurrentProcessId()) {
            found = true;
            EXPECT_EQ(process.exeName, ownName);
        }
    EXPECT_TRUE(found);
    // The search takes the first match, so this holds as long as no process listed earlier has a
    // name containing ours and can be opened.
    EXPECT_EQ(FindProcessId(ownName), ::GetCurrentProcessId());
}

// The stand-in dock, started for real under a spelling of its name: Wine's
// disk underneath is case-sensitive, so each copy is a file of that name.
class RealDockDetection : public testing::TestWithParam<const wchar_t*> {
protected:
    // Checked before the test starts its own dock: one already running would make IsDockRunning
    // true from the beginning, and still true after ours has ended. The failed assertion keeps the
    // test's body from running.
    void SetUp() override {
        ASSERT_FALSE(IsDockRunning()) << "a Tessarine.exe from elsewhere is running; the test cannot tell its own";
    }
    NewProcessesEnder leftovers_{{L"Tessarine.exe"}};
    TempDockFolder folder_;
};

TEST_P(RealDockDetection, SeesTheDockWhileItRunsAndNotAfterItEnded) {
    const std::wstring name = GetParam();
    const std::wstring dockExe = folder_.CopyProgram(name);
    std::unique_ptr<ChildProcess> dock;
    ASSERT_TRUE(StartStandInDock(dock, dockExe));
    // Stays empty if the dock is not in the list, which then fails the comparison below.
    std::wstring listedName;
    for (const ProcessEntry& process : RunningProcesses())
        if (process.id == dock->Id()) listedName = process.exeName;
    // Makes sure the case tests what it says: if the list showed another spelling than the one
    // started, finding the dock would prove nothing about this one.
    ASSERT_EQ(listedName, name) << "the process list does not show the spelling the dock was started by";
    ASSERT_TRUE(WaitUntil([] { return IsDockRunning(); })) << "the running stand-in dock was not found";
    // The name searched for is the same for all three spellings, so TESSARINE.EXE must be found by
    // "Tessarine.exe" and give the id of the process started here.
    EXPECT_EQ(FindProcessId(L"Tessarine.exe"), dock->Id());

    dock->Kill();
    // The process must really have ended first; otherwise a dock that survived the kill would look
    // like a mistake of the detection.
    ASSERT_TRUE(dock->WaitForExit(std::chrono::seconds(10)).has_value());
    EXPECT_TRUE(WaitUntil([] { return !IsDockRunning(); })) << "the ended dock still counts as running";
}

INSTANTIATE_TEST_SUITE_P(Spellings, RealDockDetection,
                         testing::Values(L"Tessarine.exe", L"TESSARINE.EXE", L"tessarine.exe"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                             // Goes by position in the list of values above. Test names must be
                             // unique, so a fourth spelling needs a name of its own here, or it
                             // would be a second "Lower".
                             return std::string(info.index == 0 ? "AsShipped" : info.index == 1 ? "Upper" : "Lower");
                         });
}  // namespace
