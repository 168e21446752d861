#include "dock/SystemDock.h"

#include "dock/DockDetection.h"
#include "dock/Launcher.h"

bool SystemDock::IsDockRunning() { return ::IsDockRunning(); }

void SystemDock::StartDock() { LaunchCommand(dockExecutable_, owner_, programFolder_); }
