#pragma once
// Starting the real programs from a test and looking at their windows the
// way a person would: find them by process, read their texts, press their
// buttons.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/UniqueHandle.h"
#include "common/WindowText.h"

class ChildProcess {
public:
    // Starts exe with the given argument text (appended after the quoted
    // path) in workingFolder (empty: the test's own). Unless told not to, it
    // waits until the program first waits for input; a test that watches the
    // whole run from its first moment does not wait.
    ChildProcess(const std::wstring& exe, const std::wstring& arguments, const std::wstring& workingFolder = L"",
                 bool waitForInputIdle = true);
    ChildProcess(ChildProcess&&) = default;
    ~ChildProcess();  // ends the process if it still runs

    DWORD Id() const noexcept { return id_; }
    HANDLE Handle() const noexcept { return process_.get(); }
    // The exit code once it has ended within the time, else nullopt.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout);
    void Kill();

private:
    UniqueHandle process_;
    DWORD id_ = 0;
};

// Polls until condition holds or the time is up; no fixed sleeps in tests.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(15000));

std::vector<HWND> TopLevelWindowsOf(DWORD processId, bool visibleOnly);
std::wstring WindowClass(HWND window);
std::vector<HWND> ChildWindows(HWND parent);

// A visible standard dialog (message box) of the process, or null.
HWND FindMessageBox(DWORD processId);
// The text shown in a message box.
std::wstring MessageBoxText(HWND box);
// Presses the message box's OK button as a click would.
void PressOk(HWND box);

// Processes whose executable name is exactly exeName (any case).
std::vector<DWORD> ProcessesNamed(const std::wstring& exeName);
