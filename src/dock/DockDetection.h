#pragma once
// Whether the dock runs: a process whose executable name contains the dock's
// executable name, and which can still be opened.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One running process as the process snapshot lists it.
struct ProcessEntry {
    DWORD id;
    std::wstring exeName;
};

// The id of the first process in processes whose executable name contains
// exeName, compared as Windows compares file names (ContainsFileName), and
// which canOpen accepts; 0 when there is none. Every entry counts, the first
// one too.
DWORD FindProcessIdIn(const std::vector<ProcessEntry>& processes, std::wstring_view exeName,
                      const std::function<bool(DWORD)>& canOpen);

// Every process of the system's process snapshot, in snapshot order; empty
// when no snapshot can be taken.
std::vector<ProcessEntry> RunningProcesses();

// Whether a process with this id can be opened; 0 never can.
bool ProcessExists(DWORD processId);

// FindProcessIdIn over the running processes, with ProcessExists.
DWORD FindProcessId(std::wstring_view exeName);

// Whether a process with this id runs now: it can be opened and has not
// ended. (An ended process can still be opened for a while, as long as
// anyone holds it.)
bool ProcessRunning(DWORD processId);

// Whether "Tessarine.exe" runs.
bool IsDockRunning();
