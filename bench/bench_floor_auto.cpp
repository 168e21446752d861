// The floor of the automatic run: what the start-up order asks of a run at
// log-in and nothing more. A hidden main window with a rich-edit pane and two
// hidden plain windows exist before any work, the dock must not be running,
// the generations move on by one, the live files go into a new
// autobackup-1, and the dock is started through the shell. No message loop,
// no fonts, no pictures, no text: any of those is the product's own cost.
// With "/phases" it appends to phases.txt in its working folder when each
// step ended (ms after the process was created), as bench_phases does for
// the program.
#include "BareCommon.h"

namespace {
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
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    BareSteps steps;
    steps.Mark("main");
    // With "/owner" (outside the goals), as the program's application window.
    BareHiddenWindows(instance, ::wcsstr(commandLine, L"/owner") != nullptr, steps);

    if (BareDockRuns()) return 1;
    steps.Mark("dock_check");
    const std::wstring folder = BareOwnFolder();
    RotateGenerations(folder);
    steps.Mark("generations_renewed");
    BareStartDock(folder);
    steps.Mark("dock_started");
    if (::wcsstr(commandLine, L"/phases")) steps.Write("floor-ended");
    return 0;
}
