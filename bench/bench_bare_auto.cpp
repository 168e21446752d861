// The bare automatic run: what any start of the product must do before its
// work (one hidden window holding a rich-edit pane), then the copy of the
// dock's three files, then the end. With "/dock" it also starts
// Tessarine.exe from its folder, as the automatic run must, by a plain
// CreateProcess.
#include <richedit.h>

#include "BareCommon.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    ::LoadLibraryW(L"Msftedit.dll");
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"BareAutoRun";
    ::RegisterClassExW(&windowClass);
    HWND window = ::CreateWindowExW(0, L"BareAutoRun", L"Bare automatic run", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                    CW_USEDEFAULT, 400, 300, nullptr, nullptr, instance, nullptr);
    ::CreateWindowExW(0, MSFTEDIT_CLASS, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 8, 8, 200, 100,
                      window, nullptr, instance, nullptr);
    BareCopyThreeFiles();
    if (::wcsstr(commandLine, L"/dock")) {
        std::wstring dock = L"\"" + BareOwnFolder() + L"Tessarine.exe\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (::CreateProcessW(nullptr, dock.data(), nullptr, nullptr, FALSE, 0, nullptr, BareOwnFolder().c_str(),
                             &startup, &process)) {
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
    }
    ::DestroyWindow(window);
    return 0;
}
