#include "reliability/ProgramRuns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "reliability/Tally.h"
#include "support/Processes.h"
#include "support/RunWatch.h"
#include "ui/TessarineProfileManager.h"
#include "ui/formEnterName.h"

namespace {
using namespace std::chrono_literals;
using Id = TformManager::ControlId;
}  // namespace

// Polls every millisecond: the window steps of the long runs are thousands,
// and WaitUntil's coarser polling would add minutes.
bool WaitClosely(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        ::Sleep(1);
    }
    return true;
}

AutomaticRun RunAutomatic(const std::wstring& folder, const std::wstring& arguments) {
    ++Tried().automaticRuns;
    AutomaticRun run;
    // A program that did not end is ended there. Looked at every 10 ms
    // rather than as often as can be: these runs are judged by their code,
    // their box and their dock, and the hundreds of them in a row would
    // otherwise spend a core on looking while the program works.
    const WindowlessRun seen = RunWithoutWindow(folder, arguments, {}, std::chrono::milliseconds(10));
    run.exitCode = seen.exitCode;
    if (!seen.messages.empty()) run.messageBox = seen.messages.back();
    // The program hands the dock to the shell and may end before the dock
    // is up; a dock left running would make the next run refuse.
    run.dockStarted = WaitUntil([&] { return !DocksRunningIn(folder).empty(); }, 10s);
    EndDocksIn(folder);
    return run;
}

void Settle(const ManagerDriver& driver) {
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(driver.Main(), WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
}

void BackupThroughWindow(ManagerDriver& driver, const std::wstring& name) {
    ++Tried().windowOperations;
    // The name dialog exists, hidden, from the program's start.
    HWND dialog = driver.FindWindowOfClass(L"TForm1");
    ASSERT_NE(dialog, nullptr);
    ManagerDriver::Click(driver.MainControl(Id::idBtBackup));
    ASSERT_TRUE(WaitClosely([&] { return ::IsWindowVisible(dialog) != FALSE; })) << "the name dialog did not open";
    HWND edit = ::GetDlgItem(dialog, TForm1::idEdit1);
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ASSERT_EQ(WindowText(edit), name) << "the name field did not take the text";
    // Posted, as a click is: the dialog's loop must take it to end.
    ManagerDriver::Click(::GetDlgItem(dialog, TForm1::idButton1));
    ASSERT_TRUE(WaitClosely([&] { return !::IsWindowVisible(dialog); })) << "the name dialog did not close";
    Settle(driver);
}

void RestoreThroughWindow(ManagerDriver& driver, const std::wstring& profile, int radioIndex) {
    ++Tried().windowOperations;
    HWND list = driver.MainControl(Id::idListBox1);
    const int index = ManagerDriver::IndexOf(list, profile);
    ASSERT_GE(index, 0) << "the list does not show the profile";
    ManagerDriver::SelectItem(list, index);
    ManagerDriver::ClickAndWait(driver.MainControl(Id::idRadio0 + radioIndex));
    ManagerDriver::ClickAndWait(driver.MainControl(Id::idBtRestore));
    Settle(driver);
    // A restore starts the dock, also after a failed one; it is closed again
    // as a user would before the next operation.
    EXPECT_TRUE(WaitUntil([&] { return !driver.DocksRunning().empty(); }, 10s)) << "the dock was not started";
    EndDocksIn(driver.Folder());
}

void DeleteThroughWindow(ManagerDriver& driver, const std::wstring& profile) {
    ++Tried().windowOperations;
    HWND list = driver.MainControl(Id::idListBox1);
    const int index = ManagerDriver::IndexOf(list, profile);
    ASSERT_GE(index, 0) << "the list does not show the profile";
    ManagerDriver::SelectItem(list, index);
    ManagerDriver::ClickAndWait(driver.MainControl(Id::idBtDelete));
    Settle(driver);
}

