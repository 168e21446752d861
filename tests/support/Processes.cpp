/*
 * Starts child processes, ends them, and looks at windows and processes by polling and
 * enumeration. ChildProcess owns the process handle from a successful start until its destructor,
 * which kills whatever still runs. The window helpers take a process id, so they also work for
 * programs that ChildProcess did not start. WaitUntil is the shared way to wait for a state that
 * another process brings about.
 */
#include "support/Processes.h"

#include <tlhelp32.h>

#include <stdexcept>
#include <thread>

#include "common/Text.h"
#include "support/UnmanagedWindows.h"

ChildProcess::ChildProcess(const std::wstring& exe, const std::wstring& arguments, const std::wstring& workingFolder,
                           bool waitForInputIdle) {
    LeaveProgramWindowsUnmanaged();
    // The quoted path becomes the program's first argument, so spaces in it do not split it.
    // CreateProcessW may write to its command line, hence a mutable string and data().
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Under heavy load Wine's process creation now and then fails with an
    // internal error that a second try does not meet; a missing or broken
    // program fails every time.
    for (int attempt = 1;; ++attempt) {
        if (::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info))
            break;
        const DWORD error = ::GetLastError();
        // Only the internal error is tried again, and at most twice, with 200 ms before each new
        // try; other errors throw at once.
        if (error != ERROR_INTERNAL_ERROR || attempt == 3)
            throw std::runtime_error("cannot start " + Utf8FromWide(exe) + ": " + Utf8FromWide(SystemErrorText(error)));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ::CloseHandle(info.hThread);
    // While this handle is open, Windows does not give the process id to another process, so id_
    // stays valid for window searches.
    process_.reset(info.hProcess);
    id_ = info.dwProcessId;
    if (waitForInputIdle) ::WaitForInputIdle(info.hProcess, 10000);
}

ChildProcess::~ChildProcess() { Kill(); }

std::optional<DWORD> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (!process_) return std::nullopt;
    if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.get(), &code);
    return code;
}

void ChildProcess::Kill() {
    // A wait of zero only asks whether the process still runs. One that has ended keeps its own
    // exit code, and a second Kill, such as the destructor's after an explicit one, does nothing.
    // The handle stays open, so WaitForExit still works afterwards.
    if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(process_.get(), 1);
        ::WaitForSingleObject(process_.get(), 5000);
    }
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it runs at least once even with a timeout of
    // zero. A slow condition can overrun the deadline, since it is never interrupted.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<HWND> TopLevelWindowsOf(DWORD processId, bool visibleOnly) {
    struct Search {
        DWORD processId;
        bool visibleOnly;
        std::vector<HWND> found;
    } search{processId, visibleOnly, {}};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == s.processId && (!s.visibleOnly || ::IsWindowVisible(window))) s.found.push_back(window);
            // TRUE keeps the enumeration going, so all matching windows are collected.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring WindowClass(HWND window) {
    wchar_t name[256];
    // The length is 0 when the window has gone in the meantime; the name is then empty and matches
    // no class.
    const int length = ::GetClassNameW(window, name, 256);
    return std::wstring(name, static_cast<size_t>(length));
}

std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<HWND> children;
    ::EnumChildWindows(
        parent,
        [](HWND child, LPARAM context) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

HWND FindMessageBox(DWORD processId) {
    // #32770 is the class of every standard dialog, so another visible dialog of the process is
    // found just as a message box is.
    for (HWND window : TopLevelWindowsOf(processId, true))
        if (WindowClass(window) == L"#32770") return window;
    return nullptr;
}

std::wstring MessageBoxText(HWND box) {
    // The message is the static control with id 0xFFFF.
    HWND text = ::GetDlgItem(box, 0xFFFF);
    return text ? WindowText(text) : L"";
}

void PressOk(HWND box) {
    // The click is posted, so the box may still be open when this returns.
    HWND ok = ::GetDlgItem(box, IDOK);
    if (ok)
        ::PostMessageW(ok, BM_CLICK, 0, 0);
    else
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
}

std::vector<DWORD> ProcessesNamed(const std::wstring& exeName) {
    std::vector<DWORD> ids;
    // A failed snapshot is INVALID_HANDLE_VALUE rather than null, as with CreateFileW, hence the
    // file handle type.
    UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return ids;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry))
        if (::lstrcmpiW(entry.szExeFile, exeName.c_str()) == 0) ids.push_back(entry.th32ProcessID);
    return ids;
}
