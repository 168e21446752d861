#pragma once
// Whether the dock runs: a process whose executable name contains the dock's
// executable name, and which can still be opened.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// One running process as the process snapshot lists it.
struct ProcessEntry {
    DWORD id;
    std::wstring exeName;
};

// The id of the last process in processes whose executable name contains
// exeName (case-sensitive), or 0 when none does. Every entry counts, the
// first one too.
DWORD FindProcessIdIn(const std::vector<ProcessEntry>& processes, std::wstring_view exeName);

// Every process of the system's process snapshot, in snapshot order; empty
// when no snapshot can be taken.
std::vector<ProcessEntry> RunningProcesses();

// FindProcessIdIn over the running processes.
DWORD FindProcessId(std::wstring_view exeName);

// Whether a process with this id can be opened; 0 never can.
bool ProcessExists(DWORD processId);

// Whether a process with this id runs now: it can be opened and has not
// ended. (An ended process can still be opened for a while, as long as
// anyone holds it.)
bool ProcessRunning(DWORD processId);

// Whether "Tessarine.exe" runs.
bool IsDockRunning();
