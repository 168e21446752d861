// The floor of the automatic run: what the start-up order asks of a run at
// log-in and nothing more. A hidden main window with a rich-edit pane and two
// hidden plain windows exist before any work, the dock must not be running,
// the generations move on by one, the live files go into a new
// autobackup-1, and the dock is started through the shell. No message loop,
// no fonts, no pictures, no text: any of those is the product's own cost.
// With "/phases" it appends to phases.txt in its working folder when each
// step ended (ms after the process was created), as bench_phases does for
// the program.
#include <objbase.h>
#include <richedit.h>
#include <shellapi.h>

#include "BareCommon.h"

namespace {
HWND CreateHidden(HINSTANCE instance, const wchar_t* className, HWND owner) {
    return ::CreateWindowExW(0, className, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400, 300, owner,
                             nullptr, instance, nullptr);
}

void RotateGenerations(const std::wstring& folder) {
    const std::wstring profiles = folder + L"profiles\\";
    auto generation = [&](int number) { return profiles + L"autobackup-" + std::to_wstring(number); };
    ::CreateDirectoryW(profiles.c_str(), nullptr);
    BareRemoveFolder(generation(3));
    ::MoveFileExW(generation(2).c_str(), generation(3).c_str(), MOVEFILE_WRITE_THROUGH);
    ::MoveFileExW(generation(1).c_str(), generation(2).c_str(), MOVEFILE_WRITE_THROUGH);
    ::CreateDirectoryW(generation(1).c_str(), nullptr);
    for (const wchar_t* name : kBareDockFiles)
        BareCopyThroughTemporary(folder + name, generation(1) + L'\\' + name);
}

void StartDock(const std::wstring& folder) {
    // ShellExecute may hand the start to a shell extension, which wants an
    // apartment on the calling thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ::ShellExecuteW(nullptr, L"open", (folder + L"Tessarine.exe").c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL);
    ::CoUninitialize();
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    BareSteps steps;
    steps.Mark("main");
    ::LoadLibraryExW(L"Msftedit.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    steps.Mark("rich_edit");
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"BareFloorWindow";
    ::RegisterClassExW(&windowClass);
    // With "/owner" (outside the goals), a fourth hidden window made first
    // owns the others, as the program's application window does.
    HWND owner = nullptr;
    if (::wcsstr(commandLine, L"/owner")) {
        owner = CreateHidden(instance, windowClass.lpszClassName, nullptr);
        steps.Mark("application_window");
    }
    HWND main = CreateHidden(instance, windowClass.lpszClassName, owner);
    steps.Mark("window");
    ::CreateWindowExW(0, MSFTEDIT_CLASS, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 8, 8, 200, 100, main,
                      nullptr, instance, nullptr);
    steps.Mark("status_pane");
    CreateHidden(instance, windowClass.lpszClassName, main);
    CreateHidden(instance, windowClass.lpszClassName, main);
    steps.Mark("dialogs");

    if (BareDockRuns()) return 1;
    steps.Mark("dock_check");
    const std::wstring folder = BareOwnFolder();
    RotateGenerations(folder);
    steps.Mark("generations_renewed");
    StartDock(folder);
    steps.Mark("dock_started");
    if (::wcsstr(commandLine, L"/phases")) steps.Write("floor-ended");
    return 0;
}
