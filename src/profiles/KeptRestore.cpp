#include "profiles/KeptRestore.h"

#include "profiles/HeldFileWaits.h"

KeptRestore KeepThenRestore(const DockFolder& dock, std::wstring_view name, RestoreScope scope, StatusSink& status) {
    const HeldFileWaits waits;
    const KeepResult kept = KeepBeforeSwitch(dock, name, scope, status);
    if (kept == KeepResult::Failed) return {kept, false};
    return {kept, RestoreProfile(dock, name, scope, status)};
}

KeepResult RestoreAndStartDock(const DockFolder& dock, std::wstring_view name, RestoreScope scope,
                               DockControl& control, StatusSink& status) {
    // What the restore replaces is kept first, as a switch keeps it, so that
    // restoring the wrong profile loses nothing.
    const KeptRestore done = KeepThenRestore(dock, name, scope, status);
    if (done.kept == KeepResult::Failed)
        status.StatusError(NotKeptText(name) + L".");
    else if (done.restored)
        status.StatusSuccess(L"Profile restored.");
    // The dock is started also after a failed restore or keep: it was
    // running before the user closed it for us, and a keep that failed left
    // its files as they were. The shell shows no box when it cannot start
    // it, so the window says it.
    if (!control.StartDock()) status.StatusError(L"Tessarine could not be started. Please start it yourself.");
    return done.kept;
}
