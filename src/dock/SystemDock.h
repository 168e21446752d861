#pragma once
// The real dock: found among the running processes, closed through its
// windows, started through the shell.
#include <windows.h>

#include <string>

#include "dock/DockControl.h"

class SystemDock : public DockControl {
public:
    // dockExecutable is the dock's full path; it is started in programFolder,
    // its own folder, whatever our working directory is. owner is the window
    // the shell may show what it asks over (never a box of its errors: the
    // start's result tells them).
    SystemDock(std::wstring dockExecutable, std::wstring programFolder, HWND owner)
        : dockExecutable_(std::move(dockExecutable)), programFolder_(std::move(programFolder)), owner_(owner) {}
    bool IsDockRunning() override;
    ClosedDocks CloseDock() override;
    bool StartDock() override;

private:
    std::wstring dockExecutable_;
    std::wstring programFolder_;
    HWND owner_;
};
