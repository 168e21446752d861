#pragma once
// The real dock: found among the running processes, started through the shell.
#include <windows.h>

#include <string>

#include "dock/DockControl.h"

class SystemDock : public DockControl {
public:
    // programFolder ends in a separator; owner is the window the shell may
    // use for its messages.
    SystemDock(std::wstring programFolder, HWND owner) : programFolder_(std::move(programFolder)), owner_(owner) {}
    bool IsDockRunning() override;
    void StartDock() override;

private:
    std::wstring programFolder_;
    HWND owner_;
};
