#pragma once
// Closing the dock the way a person closes it: its windows are asked to close
// and it ends by itself, saving what it keeps. Only the docks started from
// one executable's path are asked, so a dock of the same name in another
// folder goes on running; no process is ever ended by force.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "dock/DockControl.h"

// One running process with the full path of its executable; the path is
// empty when it could not be read (a process of another user, say).
struct ProcessImage {
    DWORD id;
    std::wstring path;
};

// The ids of the processes that run from executable (a full path), in the
// order given. Paths are compared as Windows compares them (SamePath), so
// another case or the "\\?\" form is the same executable, and a dock of the
// same name in another folder is not.
std::vector<DWORD> ProcessesRunningFrom(const std::vector<ProcessImage>& processes, std::wstring_view executable);

// Every process of the system's process snapshot with its executable's path.
std::vector<ProcessImage> RunningProcessImages();

// How a close request is posted to a window: PostMessageW, or a test's own.
using PostMessageCall = BOOL(WINAPI*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Posts WM_CLOSE to every top-level window of every process running from
// executable, once each is ready for input (a dock that is still starting
// has no window yet), and waits, timeoutMs at most in all, for all of them
// to end; says whether any of them ended and whether any did not. When
// Windows refused every request with access denied (the dock runs as
// administrator and we do not) and none was delivered, nothing is waited
// for: the docks run on and the result says so.
ClosedDocks CloseProcessesRunningFrom(const std::wstring& executable, DWORD timeoutMs,
                                      PostMessageCall post = ::PostMessageW);
