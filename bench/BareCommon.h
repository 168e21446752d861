#pragma once
// What the bare benchmark programs, the driver and the phases program share:
// the time since the process was created, their own folder,
// found the way the product finds its own, the dock's three files, the look
// for a running dock, and the plain file work of an automatic run. Each is
// the least that does the job, so that a bare program is a floor.
#include <windows.h>
#include <objbase.h>
#include <richedit.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <array>
#include <cstdio>
#include <string>

#include "common/UniqueHandle.h"

inline constexpr std::array<const wchar_t*, 3> kBareDockFiles{L"DockItems.xml", L"DockletsData.xml", L"Settings.xml"};

// Milliseconds since this process was created, for the steps that the
// program's start and the bare window's print with /phases.
inline double SinceProcessCreated() {
    FILETIME created, exited, kernel, user, now;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    ::GetSystemTimePreciseAsFileTime(&now);
    auto ticks = [](const FILETIME& t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(now) - ticks(created)) / 10000.0;
}

// The steps of a bare program's start, for "/phases": when each ended, kept
// and written as bench_phases writes the program's ("moment: step ms ...").
class BareSteps {
public:
    void Mark(const char* step) {
        char text[80];
        std::snprintf(text, sizeof text, " %s %.1f", step, SinceProcessCreated());
        steps_ += text;
    }
    // Appends them to phases.txt in the working folder.
    void Write(const char* moment) const {
        if (FILE* out = _wfopen(L"phases.txt", L"a")) {
            std::fprintf(out, "%s:%s\n", moment, steps_.c_str());
            std::fclose(out);
        }
    }

private:
    std::string steps_;
};

inline std::wstring BareOwnFolder() {
    wchar_t path[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring own(path, length);
    return own.substr(0, own.find_last_of(L'\\') + 1);
}

// Every process is looked at, as the product does: a walk that stopped at the
// first match would make the floor cheaper than any honest check.
inline bool BareDockRuns() {
    UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    bool found = false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry))
        if (::lstrcmpiW(entry.szExeFile, L"Tessarine.exe") == 0) found = true;
    return found;
}

// A folder and everything in it; the names "." and ".." are the folder's own.
inline void BareRemoveFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    UniqueFindHandle search(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (search) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L'\\' + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                BareRemoveFolder(path);
            } else {
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(search.get(), &entry));
    }
    ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryW(folder.c_str());
}

// The copy an automatic run owes its user: the bytes reach the disk under a
// temporary name beside the destination before one rename makes them the
// destination, so a cut leaves the old file or the new one. A restore
// stages all its files first and then puts them in place.
inline std::wstring BareTemporaryFor(const std::wstring& to) { return to + L".~bare.partial"; }

inline bool BareStageThroughTemporary(const std::wstring& from, const std::wstring& to) {
    const std::wstring temporary = BareTemporaryFor(to);
    {
        UniqueFileHandle source(::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        UniqueFileHandle target(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!source || !target) return false;
        char buffer[64 * 1024];
        for (DWORD read = 0; ::ReadFile(source.get(), buffer, sizeof buffer, &read, nullptr) && read > 0;) {
            DWORD written = 0;
            if (!::WriteFile(target.get(), buffer, read, &written, nullptr) || written != read) return false;
        }
        if (!::FlushFileBuffers(target.get())) return false;
    }
    return true;
}

inline bool BareCommitTemporary(const std::wstring& to) {
    return ::MoveFileExW(BareTemporaryFor(to).c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           0;
}

inline bool BareCopyThroughTemporary(const std::wstring& from, const std::wstring& to) {
    return BareStageThroughTemporary(from, to) && BareCommitTemporary(to);
}

// What the start-up order asks of every run without a window before any
// work: the rich edit loaded, a hidden main window holding a rich-edit pane,
// and two hidden plain windows. With an owner, a fourth hidden window made
// first owns the others, as the program's application window does.
inline void BareHiddenWindows(HINSTANCE instance, bool withOwner, BareSteps& steps) {
    ::LoadLibraryExW(L"Msftedit.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    steps.Mark("rich_edit");
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"BareFloorWindow";
    ::RegisterClassExW(&windowClass);
    auto hidden = [&](HWND owner) {
        return ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                 400, 300, owner, nullptr, instance, nullptr);
    };
    HWND owner = nullptr;
    if (withOwner) {
        owner = hidden(nullptr);
        steps.Mark("application_window");
    }
    HWND main = hidden(owner);
    steps.Mark("window");
    ::CreateWindowExW(0, MSFTEDIT_CLASS, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 8, 8, 200, 100, main,
                      nullptr, instance, nullptr);
    steps.Mark("status_pane");
    hidden(main);
    hidden(main);
    steps.Mark("dialogs");
}

// The dock of folder started through the shell, in its own folder.
inline void BareStartDock(const std::wstring& folder) {
    // ShellExecute may hand the start to a shell extension, which wants an
    // apartment on the calling thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ::ShellExecuteW(nullptr, L"open", (folder + L"Tessarine.exe").c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL);
    ::CoUninitialize();
}
