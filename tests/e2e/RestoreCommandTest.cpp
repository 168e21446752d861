// "/restore NAME" with the real program and the stand-in dock, watched from
// outside: which docks were asked to close and which run afterwards, the
// live files byte for byte, the dock's starts, the one message box and the
// exit code a script would test.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "common/Text.h"
#include "dock/DockDetection.h"
#include "support/CaseNames.h"
#include "support/DockStarts.h"
#include "support/ManagerDriver.h"
#include "support/NewProcesses.h"
#include "support/Processes.h"
#include "support/RunWatch.h"
#include "support/StandInDock.h"
#include "support/TempDockFolder.h"

namespace {
using namespace std::chrono_literals;

constexpr wchar_t kAppTitle[] = L"Tessarineprofilemanager";

// The docks running when the command is given.
enum class DockBefore {
    None,
    Closing,      // ours, which closes when asked
    Refusing,     // ours, started with "/refuse-close"
    OtherFolder,  // one of the same name in another folder, ours not running
};

using Tags = std::vector<std::string>;  // the live files' tags, in kProfileFileSet's order
const Tags kOld{"live", "live", "live"};
const Tags kRestored{"saved", "saved", "saved"};
const Tags kSettingsRestored{"live", "live", "saved"};
const Tags kItemsRestored{"saved", "saved", "live"};

const std::wstring kNonAscii = L"\u00C6r\u00F8 \u041F\u0440\u043E\u0444\u0438\u043B\u044C";

struct CommandCase {
    const char* what;
    std::wstring arguments;
    DockBefore dock;
    const wchar_t* readOnlyLiveFile;  // made read-only before the run, or null
    DWORD exitCode;
    Tags liveAfter;
    std::wstring message;  // the one message box; empty: none
    bool programStartsTheDock;
};

std::wstring StillRunning(const std::wstring& name) {
    return L"Tessarine is still running, so the profile \"" + name +
           L"\" was not restored. Please close Tessarine, then try again.";
}

const CommandCase kCases[] = {
    {"dock not running", L"/restore work", DockBefore::None, nullptr, 0, kRestored, L"", true},
    {"dock running and closing", L"/restore work", DockBefore::Closing, nullptr, 0, kRestored, L"", true},
    {"dock refusing to close", L"/restore work", DockBefore::Refusing, nullptr, 5, kOld, StillRunning(L"work"), false},
    {"a dock of the same name in another folder", L"/restore work", DockBefore::OtherFolder, nullptr, 5, kOld,
     StillRunning(L"work"), false},
    {"settings only", L"/restore work /settings", DockBefore::Closing, nullptr, 0, kSettingsRestored, L"", true},
    {"items and docklets only", L"/restore work /items", DockBefore::Closing, nullptr, 0, kItemsRestored, L"", true},
    {"a name with blanks", L"/restore \"Work laptop\"", DockBefore::Closing, nullptr, 0, kRestored, L"", true},
    {"a name with non-ASCII letters", L"/restore \"" + kNonAscii + L"\" /items", DockBefore::None, nullptr, 0,
     kItemsRestored, L"", true},
    {"unknown profile", L"/restore nobody", DockBefore::Closing, nullptr, 3, kOld,
     L"There is no profile \"nobody\". Nothing was changed.", false},
    {"a missing file of the scope", L"/restore no-settings", DockBefore::Closing, nullptr, 4, kOld,
     L"The profile \"no-settings\" is incomplete: it has no Settings.xml. Nothing was changed.", false},
    {"a missing file outside the scope", L"/restore no-settings /items", DockBefore::Closing, nullptr, 0,
     kItemsRestored, L"", true},
    {"a live file that cannot be restored", L"/restore work", DockBefore::Closing, L"Settings.xml", 6, kItemsRestored,
     L"The profile \"work\" was not restored completely:\nRestore of Settings.xml failed!\nTessarine has been started.",
     true},
    {"a name that leaves profiles", L"/restore ..\\outside", DockBefore::Closing, nullptr, 2, kOld,
     L"\"..\\outside\" is not a profile name: a profile is one folder in \"profiles\". Nothing was changed.", false},
    {"a name of 10000 characters", L"/restore " + std::wstring(10000, L'n'), DockBefore::None, nullptr, 2, kOld,
     L"\"" + std::wstring(60, L'n') + L"...\" is not a profile name: a profile is one folder in \"profiles\". Nothing "
     L"was changed.",
     false},
    {"an option not understood", L"/restore work /all", DockBefore::Closing, nullptr, 2, kOld,
     L"The command was not understood: only /settings or /items may follow the profile's name. Nothing was changed.",
     false},
};

class SwitchFromTheCommandLine : public testing::TestWithParam<CommandCase> {
protected:
    void SetUp() override {
        ASSERT_FALSE(IsDockRunning()) << "a Tessarine.exe from elsewhere is running; the test cannot tell its own";
        folder_.CopyProgram(L"TessarineProfileManager.exe");
        dockExe_ = folder_.CopyProgram(L"Tessarine.exe");
        otherDockExe_ = other_.CopyProgram(L"Tessarine.exe");
        folder_.WriteLiveFiles("live");
        for (const std::wstring& name : {std::wstring(L"work"), std::wstring(L"Work laptop"), kNonAscii,
                                         std::wstring(L"no-settings")})
            folder_.WriteProfile(name, "saved");
        ::DeleteFileW(folder_.Dock().SavedFile(L"no-settings", L"Settings.xml").c_str());
        // What "..\outside" would reach: a whole set beside "profiles".
        MakeFolder(folder_.Path() + L"outside");
        for (auto file : kProfileFileSet)
            WriteFileBytes(folder_.Path() + L"outside\\" + std::wstring(file), FileContent("saved", file));
    }
    void TearDown() override {
        started_.EndAll();
        for (auto file : kProfileFileSet)
            ::SetFileAttributesW(folder_.Dock().LiveFile(file).c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    // Starts a stand-in dock and returns once its window shows, the window
    // a person would close.
    std::unique_ptr<ChildProcess> StartDock(const std::wstring& exe, const TempDockFolder& in,
                                            const std::wstring& arguments = L"") {
        std::unique_ptr<ChildProcess> dock;
        EXPECT_TRUE(StartStandInDock(dock, exe, arguments));
        EXPECT_EQ(DockStarts(in.Path()).size(), 1u);
        return dock;
    }

    // Every dock started since the test began, by the test or by the program.
    NewProcessesEnder started_{{L"Tessarine.exe"}};
    TempDockFolder folder_;
    TempDockFolder other_{L"other dock"};
    std::wstring dockExe_;
    std::wstring otherDockExe_;
};

TEST_P(SwitchFromTheCommandLine, ClosesRestoresAndStartsOrRefusesAndTellsWhy) {
    const CommandCase& c = GetParam();
    if (c.readOnlyLiveFile)
        ::SetFileAttributesW(folder_.Dock().LiveFile(c.readOnlyLiveFile).c_str(), FILE_ATTRIBUTE_READONLY);
    std::unique_ptr<ChildProcess> ours, other;
    if (c.dock == DockBefore::Closing) ours = StartDock(dockExe_, folder_);
    if (c.dock == DockBefore::Refusing) ours = StartDock(dockExe_, folder_, L"/refuse-close");
    if (c.dock == DockBefore::OtherFolder) other = StartDock(otherDockExe_, other_);
    const size_t startsBefore = DockStarts(folder_.Path()).size();
    const Tree profilesBefore = TreeWithBytes(folder_.Dock().Profiles());
    const Tree before = TreeWithBytes(folder_.Path());

    // The outcome: the exit code and at most one message box, no window.
    // The box lies within the screen, where its reason can be read.
    const WindowlessRun run = RunWithoutWindow(folder_.Path(), c.arguments, [](HWND box) {
        EXPECT_EQ(WindowText(box), kAppTitle);
        RECT shown{};
        ::GetWindowRect(box, &shown);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor));
        const RECT& screen = monitor.rcMonitor;
        EXPECT_TRUE(shown.left >= screen.left && shown.top >= screen.top && shown.right <= screen.right &&
                    shown.bottom <= screen.bottom)
            << "the box (" << shown.left << ", " << shown.top << ", " << shown.right << ", " << shown.bottom
            << ") is not within the screen (" << screen.right << " x " << screen.bottom << ")";
    });
    ASSERT_TRUE(run.exitCode.has_value()) << "the program did not end by itself";
    EXPECT_EQ(*run.exitCode, c.exitCode);
    EXPECT_EQ(run.messages, c.message.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.message});

    // The files: the live ones old or restored byte for byte, the old ones
    // kept in "before-switch" by a switch that came to restoring, the other
    // profiles untouched; a refused switch touched nothing at all.
    EXPECT_EQ(folder_.LiveTags(), c.liveAfter);
    EXPECT_EQ(folder_.ProfileTags(L"before-switch"), c.exitCode == 0 || c.exitCode == 6 ? kOld : Tags{});
    EXPECT_EQ(WithoutProfile(TreeWithBytes(folder_.Dock().Profiles()), L"before-switch"), profilesBefore)
        << "a profile changed";
    if (!c.programStartsTheDock && c.dock != DockBefore::Refusing) {
        EXPECT_EQ(TreeWithBytes(folder_.Path()), before) << "the dock folder changed";
    }

    // The docks: ours started by the program once, in its own folder, with
    // no arguments, after a restore; otherwise none started.
    if (c.programStartsTheDock) {
        ASSERT_TRUE(WaitUntil([&] { return DockStarts(folder_.Path()).size() == startsBefore + 1; }))
            << "the dock was not started";
        EXPECT_TRUE(WaitUntil([&] { return DocksRunningIn(folder_.Path()).size() == 1; })) << "not one dock runs";
        const DockStart start = DockStarts(folder_.Path()).back();
        EXPECT_TRUE(SameFolder(start.workingDirectory, folder_.Path()));
        EXPECT_EQ(start.arguments, L"");
    }
    EXPECT_EQ(DockStarts(folder_.Path()).size(), startsBefore + (c.programStartsTheDock ? 1 : 0));
    switch (c.dock) {
    case DockBefore::None: break;
    case DockBefore::Closing:
        if (c.programStartsTheDock) {
            // It closed through its window, as a person closes it: its own
            // exit code, not the one of a process ended from outside.
            EXPECT_EQ(ours->WaitForExit(0ms), std::optional<DWORD>(0)) << "the old dock still runs or was ended";
        } else {
            EXPECT_FALSE(ours->WaitForExit(0ms).has_value()) << "the dock was closed for a refused switch";
            EXPECT_EQ(DocksRunningIn(folder_.Path()), std::vector<DWORD>{ours->Id()});
        }
        break;
    case DockBefore::Refusing:
        EXPECT_EQ(CloseRefusals(folder_.Path()), 1u) << "the dock was not asked to close";
        EXPECT_EQ(DocksRunningIn(folder_.Path()), std::vector<DWORD>{ours->Id()});
        break;
    case DockBefore::OtherFolder:
        EXPECT_FALSE(other->WaitForExit(0ms).has_value()) << "the other folder's dock was closed";
        EXPECT_EQ(DockStarts(other_.Path()).size(), 1u);
        EXPECT_TRUE(DocksRunningIn(folder_.Path()).empty());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SwitchFromTheCommandLine, testing::ValuesIn(kCases), NamedByWhat());

// A dock of this folder whose executable's name differs in case from
// "Tessarine.exe" (Windows starts it by either): the usual detection sees
// it, and the close step knows it did not end. Nothing is restored while it
// runs.
TEST(SwitchFromTheCommandLineDocks, ADockThatDidNotCloseIsSeenWhateverTheCaseOfItsName) {
    ASSERT_FALSE(IsDockRunning()) << "a Tessarine.exe from elsewhere is running; the test cannot tell its own";
    NewProcessesEnder started{{L"Tessarine.exe"}};  // any case of the name
    TempDockFolder folder;
    folder.CopyProgram(L"TessarineProfileManager.exe");
    const std::wstring dockExe = folder.Path() + L"tessarine.exe";
    ASSERT_TRUE(::CopyFileW((OutputFolder() + L"Tessarine.exe").c_str(), dockExe.c_str(), TRUE));
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");
    std::unique_ptr<ChildProcess> dock;
    ASSERT_TRUE(StartStandInDock(dock, dockExe, L"/refuse-close"));
    ASSERT_TRUE(IsDockRunning()) << "the usual detection misses a dock started by another spelling of its name";

    const WindowlessRun run = RunWithoutWindow(folder.Path(), L"/restore work");
    EXPECT_EQ(run.exitCode, std::optional<DWORD>(5));
    EXPECT_EQ(run.messages, std::vector<std::wstring>{StillRunning(L"work")});
    EXPECT_EQ(folder.LiveTags(), kOld);
    EXPECT_EQ(CloseRefusals(folder.Path()), 1u) << "the dock was not asked to close";
    EXPECT_FALSE(dock->WaitForExit(0ms).has_value()) << "the dock was ended";
    EXPECT_EQ(DockStarts(folder.Path()).size(), 1u) << "a second dock was started";
}

// The dock's executable is gone: the profile is restored, and the one
// message box and the exit code say that the dock could not be started.
TEST(SwitchFromTheCommandLineDocks, ADockThatCannotBeStartedIsToldWithExitCode9) {
    ASSERT_FALSE(IsDockRunning()) << "a Tessarine.exe from elsewhere is running; the test cannot tell its own";
    NewProcessesEnder started{{L"Tessarine.exe"}};
    TempDockFolder folder;
    folder.CopyProgram(L"TessarineProfileManager.exe");
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "saved");

    const WindowlessRun run = RunWithoutWindow(folder.Path(), L"/restore work");
    EXPECT_EQ(run.exitCode, std::optional<DWORD>(9));
    EXPECT_EQ(run.messages, std::vector<std::wstring>{
                            L"The profile \"work\" was restored.\nTessarine could not be started. Please start it "
                            L"yourself."});
    EXPECT_EQ(folder.LiveTags(), kRestored);
    EXPECT_TRUE(started.Started().empty()) << "a dock was started";
}
}  // namespace
