// The benchmark driver: starts programs under Wine and times them from
// inside Wine, so that Wine's own launcher costs the same for every program
// measured. It reads a case file, runs every case once per round (the cases
// interleaved, so that a slow spell of the machine hits all of them alike),
// and prints one line per sample:
//   label<TAB>ms<TAB>milliseconds
//   label<TAB>peak_ws_kb<TAB>kilobytes          (window cases only)
//
// Case file: one case per line, fields separated by tabs (UTF-8):
//   label  kind  working-folder  command-line  list-count  status-text
//   [pause-ms  [setup]]
// kind "exit": time from CreateProcess until the process has ended.
// kind "window": time from CreateProcess until the process shows a visible
//   top-level window holding a list box with exactly list-count entries and,
//   when status-text is not "-", a rich-edit pane whose text contains it.
//   The driver finds this by polling (FindWindow-style enumeration and
//   LB_GETCOUNT), reads the peak working set, then ends the process.
// Before every run, untimed: the driver waits until no Tessarine.exe runs,
// then, with setup "generations", lays out profiles\autobackup-1..3 in the
// working folder afresh (each a copy of the three live files, nothing
// else in profiles\); with setup "switch", puts the live files back from
// live-start\ in the working folder, an earlier profiles\before-switch
// beside profiles\work, and starts the folder's Tessarine.exe and waits
// until it shows its window (after the run that dock, the one the switch
// started, is ended). Then it sleeps pause-ms (default 0).
//
// Usage: bench_driver <case file> <rounds> [<warm-up rounds>]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BareCommon.h"

namespace {
struct Case {
    std::wstring label, kind, folder, commandLine, statusText;
    LRESULT listCount = 0;
    DWORD pauseMs = 0;
    std::string setup;
};

std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

std::vector<Case> ReadCases(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::vector<Case> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        if (fields.size() < 6) {
            std::fprintf(stderr, "bad case line: %s\n", line.c_str());
            continue;
        }
        cases.push_back({Wide(fields[0]), Wide(fields[1]), Wide(fields[2]), Wide(fields[3]),
                         fields[5] == "-" ? L"" : Wide(fields[5]), std::strtol(fields[4].c_str(), nullptr, 10),
                         fields.size() > 6 ? std::strtoul(fields[6].c_str(), nullptr, 10) : 0,
                         fields.size() > 7 ? fields[7] : std::string()});
    }
    return cases;
}

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER counter;
    ::QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / frequency;
}

// The product refuses to work while a dock runs; a dock started by the
// previous automatic run (a program that ends at once) must be gone first.
void WaitUntilNoDockRuns() {
    for (int attempt = 0; attempt < 5000 && BareDockRuns(); ++attempt) ::Sleep(2);
}

// Every automatic run then starts from the same three generations, whatever
// the previous run (ours or the floor's) left behind.
void LayOutGenerations(const std::wstring& folder) {
    const std::wstring profiles = folder + L"\\profiles";
    BareRemoveFolder(profiles);
    ::CreateDirectoryW(profiles.c_str(), nullptr);
    for (int number = 1; number <= 3; ++number) {
        const std::wstring generation = profiles + L"\\autobackup-" + std::to_wstring(number) + L'\\';
        ::CreateDirectoryW(generation.c_str(), nullptr);
        for (const wchar_t* name : kBareDockFiles)
            ::CopyFileW((folder + L'\\' + name).c_str(), (generation + name).c_str(), FALSE);
    }
}

// Every Tessarine.exe, ended from outside: the dock a switch started.
void EndEveryDock() {
    UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        if (::lstrcmpiW(entry.szExeFile, L"Tessarine.exe") != 0) continue;
        UniqueHandle dock(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
        if (!dock) continue;
        ::TerminateProcess(dock.get(), 0);
        ::WaitForSingleObject(dock.get(), 5000);
    }
}

bool HasVisibleWindow(DWORD processId) {
    std::pair<DWORD, bool> search{processId, false};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<std::pair<DWORD, bool>*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == s.first && ::IsWindowVisible(window)) s.second = true;
            return !s.second;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.second;
}

// Every switch starts from the same scene: the live files as in live-start,
// an earlier "before-switch", and a running dock with its window up.
void LayOutSwitch(const std::wstring& folder) {
    const std::wstring profiles = folder + L"\\profiles\\";
    for (const wchar_t* name : {L"before-switch", L"~before-switch-new", L"~before-switch-old"})
        BareRemoveFolder(profiles + name);
    ::CreateDirectoryW((profiles + L"before-switch").c_str(), nullptr);
    for (const wchar_t* name : kBareDockFiles) {
        const std::wstring start = folder + L"\\live-start\\" + name;
        ::CopyFileW(start.c_str(), (folder + L'\\' + name).c_str(), FALSE);
        ::CopyFileW(start.c_str(), (profiles + L"before-switch\\" + name).c_str(), FALSE);
    }
    std::wstring commandLine = L"\"" + folder + L"\\Tessarine.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION dock{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                          &dock)) {
        std::fprintf(stderr, "cannot start the dock in %ls\n", folder.c_str());
        return;
    }
    ::WaitForInputIdle(dock.hProcess, 10000);
    for (int attempt = 0; attempt < 2500 && !HasVisibleWindow(dock.dwProcessId); ++attempt) ::Sleep(2);
    ::CloseHandle(dock.hThread);
    ::CloseHandle(dock.hProcess);
}

struct Search {
    DWORD processId;
    const Case* wanted;
    bool ready = false;
};

std::wstring ClassOf(HWND window) {
    wchar_t name[64]{};
    ::GetClassNameW(window, name, 64);
    return name;
}

BOOL CALLBACK CheckChild(HWND child, LPARAM state) {
    auto& found = *reinterpret_cast<std::pair<std::optional<LRESULT>, std::wstring>*>(state);
    const std::wstring kind = ClassOf(child);
    DWORD_PTR result = 0;
    if (::lstrcmpiW(kind.c_str(), L"ListBox") == 0) {
        if (::SendMessageTimeoutW(child, LB_GETCOUNT, 0, 0, SMTO_NORMAL, 200, &result))
            found.first = static_cast<LRESULT>(result);
    } else if (_wcsnicmp(kind.c_str(), L"RICHEDIT", 8) == 0) {
        wchar_t text[4096]{};
        if (::SendMessageTimeoutW(child, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 200, &result))
            found.second += text;
    }
    return TRUE;
}

BOOL CALLBACK CheckTopLevel(HWND window, LPARAM state) {
    Search& search = *reinterpret_cast<Search*>(state);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId || !::IsWindowVisible(window)) return TRUE;
    std::pair<std::optional<LRESULT>, std::wstring> found;
    ::EnumChildWindows(window, CheckChild, reinterpret_cast<LPARAM>(&found));
    if (found.first && *found.first == search.wanted->listCount &&
        (search.wanted->statusText.empty() || found.second.find(search.wanted->statusText) != std::wstring::npos)) {
        search.ready = true;
        return FALSE;
    }
    return TRUE;
}

struct Sample {
    double ms = -1;
    double peakKb = -1;
};

Sample RunOnce(const Case& c) {
    const bool switching = c.setup == "switch";
    if (switching) EndEveryDock();
    WaitUntilNoDockRuns();
    if (c.setup == "generations") LayOutGenerations(c.folder);
    if (switching) LayOutSwitch(c.folder);
    ::Sleep(c.pauseMs);
    std::wstring commandLine = c.commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    double start = 0;
    // Under heavy load Wine's process creation now and then fails with an
    // internal error that a second try does not meet. The timing starts
    // again with the try that succeeds, after the same rest.
    for (int attempt = 1;; ++attempt) {
        start = Now();
        if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, c.folder.c_str(),
                             &startup, &process))
            break;
        const DWORD error = ::GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
            std::fprintf(stderr, "cannot start %ls (error %lu)\n", c.commandLine.c_str(), error);
            return {};
        }
        ::Sleep(c.pauseMs);
    }
    Sample sample;
    if (c.kind == L"exit") {
        if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) sample.ms = Now() - start;
        DWORD code = 0;
        ::GetExitCodeProcess(process.hProcess, &code);
        if (code == STILL_ACTIVE) ::TerminateProcess(process.hProcess, 1);
    } else {
        Search search{process.dwProcessId, &c};
        while (Now() - start < 60000) {
            ::EnumWindows(CheckTopLevel, reinterpret_cast<LPARAM>(&search));
            if (search.ready) {
                sample.ms = Now() - start;
                break;
            }
            if (::WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;  // ended early
        }
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        if (::GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory))
            sample.peakKb = static_cast<double>(memory.PeakWorkingSetSize) / 1024.0;
        ::TerminateProcess(process.hProcess, 0);
    }
    ::WaitForSingleObject(process.hProcess, 10000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (switching) {
        // The shell starts the dock a moment after the switch has ended.
        for (int attempt = 0; attempt < 2500 && !BareDockRuns(); ++attempt) ::Sleep(2);
        EndEveryDock();
    }
    if (sample.ms < 0) std::fprintf(stderr, "case %ls: no result\n", c.label.c_str());
    return sample;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_driver <case file> <rounds> [<warm-up rounds>]\n");
        return 2;
    }
    const std::vector<Case> cases = ReadCases(argv[1]);
    const int rounds = _wtoi(argv[2]);
    const int warmUp = argc > 3 ? _wtoi(argv[3]) : 1;
    for (int round = -warmUp; round < rounds; ++round) {
        for (const Case& c : cases) {
            const Sample sample = RunOnce(c);
            if (round < 0 || sample.ms < 0) continue;
            std::printf("%ls\tms\t%.3f\n", c.label.c_str(), sample.ms);
            if (sample.peakKb >= 0) std::printf("%ls\tpeak_ws_kb\t%.0f\n", c.label.c_str(), sample.peakKb);
            std::fflush(stdout);
        }
    }
    return 0;
}
