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
    // its files as they were. A dock that does not start is plain to see
    // here, so its result is not told.
    control.StartDock();
    return done.kept;
}
