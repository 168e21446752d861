// The bare interactive start: one window with one list box, filled with the
// names of the folders under profiles\ beside the program, in the order the
// search returns them (a plain enumeration plus LB_ADDSTRING), then shown,
// then the message loop: the least a profile list can do before it answers.
// With "/status" the window also holds a rich-edit pane, as the main window
// must: what that pane alone costs a start. With "/com" it first initialises
// COM for its thread (single-threaded apartment), as the product's start-up
// order asks before any window: with both, the least that order allows. The
// COM library is loaded only then, so the plain window does not pay for it.
#include <objbase.h>
#include <richedit.h>

#include "BareCommon.h"
#include "common/SystemLibrary.h"

namespace {
void FillWithSubfolders(HWND list, const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    UniqueFindHandle search(::FindFirstFileW((folder + L"*").c_str(), &entry));
    if (!search) return;
    do {
        const bool dot = entry.cFileName[0] == L'.' &&
                         (entry.cFileName[1] == 0 || (entry.cFileName[1] == L'.' && entry.cFileName[2] == 0));
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !dot)
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.cFileName));
    } while (::FindNextFileW(search.get(), &entry));
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return ::DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand) {
    if (::wcsstr(commandLine, L"/com")) {
        using CoInitializeExFunction = HRESULT(WINAPI*)(void*, DWORD);
        if (HMODULE ole = ::LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
            if (auto initialize = SystemFunction<CoInitializeExFunction>(ole, "CoInitializeEx"))
                initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BareListWindow";
    ::RegisterClassExW(&windowClass);
    HWND window = ::CreateWindowExW(0, L"BareListWindow", L"Bare list window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                    CW_USEDEFAULT, 400, 300, nullptr, nullptr, instance, nullptr);
    HWND list = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY,
                                  8, 8, 200, 200, window, nullptr, instance, nullptr);
    if (::wcsstr(commandLine, L"/status") && ::LoadLibraryExW(L"Msftedit.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
        ::CreateWindowExW(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 216, 8,
                          160, 200, window, nullptr, instance, nullptr);
    FillWithSubfolders(list, BareOwnFolder() + L"profiles\\");
    ::ShowWindow(window, showCommand);
    ::UpdateWindow(window);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
