// A stand-in for the dock, for tests and the demo: it shows a small window
// and runs until it is closed or ended. On every start it appends one line
// to "Tessarine.started.txt" beside itself, so that a test can see that it
// was started, in which working directory and with which arguments:
//   started<TAB>working directory<TAB>command line arguments<CR><LF>   (UTF-8)
//
// Started with the argument "/refuse-close" it stays open when asked to
// close (WM_CLOSE), as a dock that asks the user something on closing does,
// and writes the line "refused close" into the same file each time. An
// argument rather than a file beside it: the test starts such a dock itself,
// while a dock that the program starts again is the ordinary one.
#include <windows.h>

#include <string>

namespace {
std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr,
                          nullptr);
    return out;
}

std::wstring OwnFolder() {
    wchar_t path[32768];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, 32768);
    std::wstring own(path, length);
    return own.substr(0, own.find_last_of(L'\\') + 1);
}

std::wstring WorkingDirectory() {
    wchar_t path[32768];
    const DWORD length = ::GetCurrentDirectoryW(32768, path);
    return std::wstring(path, length);
}

// Everything after the program's own path on the command line.
std::wstring Arguments() {
    const wchar_t* p = ::GetCommandLineW();
    bool quoted = false;
    for (; *p && (quoted || (*p != L' ' && *p != L'\t')); ++p)
        if (*p == L'"') quoted = !quoted;
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

bool refusesToClose = false;

void Record(const std::string& line) {
    HANDLE file = ::CreateFileW((OwnFolder() + L"Tessarine.started.txt").c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::CloseHandle(file);
}

void RecordStart() { Record("started\t" + Utf8(WorkingDirectory()) + "\t" + Utf8(Arguments()) + "\r\n"); }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        RECT client;
        ::GetClientRect(window, &client);
        ::DrawTextW(dc, L"Tessarine dock (stand-in)", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::EndPaint(window, &paint);
        return 0;
    }
    case WM_CLOSE:
        if (!refusesToClose) break;
        Record("refused close\r\n");
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    RecordStart();
    refusesToClose = Arguments() == L"/refuse-close";
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"TessarineStandInDock";
    ::RegisterClassW(&windowClass);
    HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"Tessarine", WS_OVERLAPPEDWINDOW, 40, 40, 260,
                                    90, nullptr, nullptr, instance, nullptr);
    ::ShowWindow(window, show);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
