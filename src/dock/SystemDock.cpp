#include "dock/SystemDock.h"

bool SystemDock::IsDockRunning() { return false; }  // filled in with the process search
void SystemDock::StartDock() {}                      // filled in with the launcher
