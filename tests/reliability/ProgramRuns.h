#pragma once
// The real program under Wine, as the reliability tests use it: automatic
// runs one after another, each with its dock ended again as a user closes
// the dock before the next start, and backups, restores and deletes through
// the real main window.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/ManagerDriver.h"

// What one automatic run of the program in folder showed.
struct AutomaticRun {
    std::optional<DWORD> exitCode;   // nullopt: it did not end by itself
    std::wstring messageBox;         // the text of a message box it showed (answered with OK), or empty
    bool dockStarted = false;
};

// Runs folder\TessarineProfileManager.exe with arguments (by default
// "/auto") in folder, waits for it to end, then for the dock it starts,
// and ends that dock. Counted as an automatic run.
AutomaticRun RunAutomatic(const std::wstring& folder, const std::wstring& arguments = L"/auto");

// Polls condition every millisecond for up to 15 seconds; true once it
// holds. For waits that come thousands of times or whose length is measured,
// where WaitUntil's coarser polling would add too much.
bool WaitClosely(const std::function<bool()>& condition);


// Waits until the program's main thread is back in its message loop, that is
// until the handler of the last click, and all it started, has finished.
void Settle(const ManagerDriver& driver);

// A backup through the window under name, put into the name field whole as a
// paste puts it (WM_SETTEXT passes by the key filter). Returns when the
// backup and the reloading of the list are done. Counted as a window
// operation.
void BackupThroughWindow(ManagerDriver& driver, const std::wstring& name);
// Picks the profile in the list and clicks restore (with the restore option
// of radioIndex) or delete; returns when the handler is done, and after a
// restore ends the dock it started.
void RestoreThroughWindow(ManagerDriver& driver, const std::wstring& profile, int radioIndex);
void DeleteThroughWindow(ManagerDriver& driver, const std::wstring& profile);
