#pragma once
// Watching a run of the real program from outside, from its start to its
// end, the way a person would see it: its windows, its message boxes (read
// and answered), its working directory and its exit code.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/Processes.h"

// What could be seen of one run of the program, from its start to its end.
struct RunSeen {
    std::optional<DWORD> exitCode;
    std::vector<HWND> messageBoxes;         // each box once, in order
    std::vector<std::wstring> otherWindows;  // class of any other visible window
    // How many of otherWindows were seen before the first message box or
    // together with it.
    size_t otherWindowsBeforeFirstBox = 0;
    std::vector<std::wstring> workingDirectories;  // in the order seen, each change once
};

// The working directory of another process as it is now; nullopt when it
// cannot be read, for instance while the process ends.
std::optional<std::wstring> WorkingDirectoryOf(HANDLE process);

// Watches the program until it ends: every visible window and its working
// directory, every pollEvery (by default as often as they can be looked at).
// onMessageBox is called once for each new message box, to read and close it
// as a person would.
RunSeen WatchRun(ChildProcess& program, const std::function<void(HWND)>& onMessageBox = {},
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(60000),
                 std::chrono::milliseconds pollEvery = std::chrono::milliseconds(1));

// What one run of the program without a window (/auto, /restore) came to,
// with each of its message boxes answered with OK as a person would.
struct WindowlessRun {
    std::optional<DWORD> exitCode;       // nullopt: it did not end by itself
    std::vector<std::wstring> messages;  // the boxes' texts, in order
    // From the start until its last box showed, or until it ended when it
    // showed none: how long its work took, without a box's wait for OK.
    std::chrono::milliseconds took{};
};

// Runs folder\TessarineProfileManager.exe with arguments in folder, watched
// from its first moment to its end (WatchRun), and presses OK on each box.
// Any other window it shows fails the test: a run without a window has only
// its boxes to say anything. checkBox, when given, looks at each box before
// it is answered. pollEvery as for WatchRun.
WindowlessRun RunWithoutWindow(const std::wstring& folder, const std::wstring& arguments,
                               const std::function<void(HWND)>& checkBox = {},
                               std::chrono::milliseconds pollEvery = std::chrono::milliseconds(1));

// For an interactive start that ends at its message box: the windows that
// showed though they should not have: any before the box was answered, and
// after it any but the main window with the application's own window, which
// show for the moment until the program takes its quit message.
std::vector<std::wstring> WindowsShownTooSoonOrBesideTheMain(const RunSeen& seen);
