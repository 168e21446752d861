#include "dock/DockDetection.h"

#include <tlhelp32.h>

#include <cwchar>

#include "common/FileNames.h"
#include "common/UniqueHandle.h"
#include "dock/DockExecutable.h"

DWORD FindProcessIdIn(const std::vector<ProcessEntry>& processes, std::wstring_view exeName,
                      const std::function<bool(DWORD)>& canOpen) {
    // Windows starts "TESSARINE.EXE" from the file Tessarine.exe, so the
    // name is compared as file names are. A match we may not open (another
    // user's dock, one that has just ended) says nothing about ours, so the
    // walk goes on past it.
    for (const ProcessEntry& process : processes)
        if (ContainsFileName(process.exeName, exeName) && canOpen(process.id)) return process.id;
    return 0;
}

std::vector<ProcessEntry> RunningProcesses() {
    std::vector<ProcessEntry> processes;
    UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // The first entry is listed like every other: on Windows it is the idle
    // process, which never matches, but under Wine it can be a real process,
    // the dock itself included.
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        const size_t length = ::wcsnlen(entry.szExeFile, MAX_PATH);
        processes.push_back({entry.th32ProcessID, std::wstring(entry.szExeFile, length)});
    }
    return processes;
}

bool ProcessExists(DWORD processId) {
    // A process that has ended but is still listed, or one we may not open,
    // counts as not running.
    const UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, processId));
    return static_cast<bool>(process);
}

DWORD FindProcessId(std::wstring_view exeName) { return FindProcessIdIn(RunningProcesses(), exeName, ProcessExists); }

bool ProcessRunning(DWORD processId) {
    const UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, processId));
    return process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

bool IsDockRunning() { return FindProcessId(kDockExecutableName) != 0; }
