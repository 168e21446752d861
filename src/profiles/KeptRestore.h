#pragma once
// A restore that first keeps what it replaces, as the switch and the
// window's restore both do: the live files go to "before-switch"
// (BeforeSwitch.h), then the profile is restored.
#include <string_view>

#include "dock/DockControl.h"
#include "profiles/BeforeSwitch.h"
#include "profiles/DockFolder.h"
#include "profiles/ProfileOperations.h"
#include "profiles/StatusSink.h"

struct KeptRestore {
    KeepResult kept;
    bool restored;  // every file of the scope came back; false when the keep failed and nothing was restored
};

// KeepBeforeSwitch, then, unless it failed, RestoreProfile, as one
// operation: the two share one deadline for files that other programs hold
// (HeldFileWaits), so that a file held for good costs the time of one
// operation, and a window running them answers again before Windows greys
// it. Made inside another operation (the switch), they join that one. Their
// red and green lines go to status; the caller says what the outcome means.
KeptRestore KeepThenRestore(const DockFolder& dock, std::wstring_view name, RestoreScope scope, StatusSink& status);

// The window's restore once it has the folder's turn and knows that no dock
// runs: KeepThenRestore with the window's lines (why nothing was restored
// when the keep failed, "Profile restored." when every file came back),
// then the dock started, after a failure too, and a red line when it could
// not be. What it kept, which the window lists at once.
KeepResult RestoreAndStartDock(const DockFolder& dock, std::wstring_view name, RestoreScope scope,
                               DockControl& control, StatusSink& status);
