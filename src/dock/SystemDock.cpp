#include "dock/SystemDock.h"

#include "dock/DockDetection.h"
#include "dock/Launcher.h"
#include "profiles/DockFolder.h"

bool SystemDock::IsDockRunning() { return ::IsDockRunning(); }

void SystemDock::StartDock() {
    // The dock starts in its own folder, where it keeps its files, whatever
    // our working directory is.
    LaunchCommand(programFolder_ + std::wstring(kDockExecutableName), owner_, programFolder_);
}
