#include "dock/SystemDock.h"

#include "dock/DockClosing.h"
#include "dock/DockDetection.h"
#include "dock/Launcher.h"

namespace {
// Long enough for a dock to save its settings on the way out; a dock that
// asks the user something on closing is not waited for longer.
constexpr DWORD kCloseWaitMs = 10000;
}  // namespace

bool SystemDock::IsDockRunning() { return ::IsDockRunning(); }

ClosedDocks SystemDock::CloseDock() { return CloseProcessesRunningFrom(dockExecutable_, kCloseWaitMs); }

bool SystemDock::StartDock() { return LaunchCommand(dockExecutable_, owner_, programFolder_); }
