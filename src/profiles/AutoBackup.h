#pragma once
// The automatic backup run behind "/auto": refuses while the dock runs,
// moves the automatic generations on by one, writes "autobackup-1" from the
// live files and starts the dock.
#include "dock/DockControl.h"
#include "profiles/DockFolder.h"
#include "profiles/StatusSink.h"

// Runs in the dock folder's turn (FolderLock.h), from the dock check to the
// dock start; its message box comes after it.
void RunAutomaticBackup(const DockFolder& dock, DockControl& control, StatusSink& status);
