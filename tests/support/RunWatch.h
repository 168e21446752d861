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
    std::vector<std::wstring> workingDirectories;  // in the order seen, each change once
};

// Watches the program until it ends: every visible window and its working
// directory, as often as they can be looked at. onMessageBox is called once
// for each new message box, to read and close it as a person would.
RunSeen WatchRun(ChildProcess& program, const std::function<void(HWND)>& onMessageBox = {},
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));
