#include "profiles/AutoBackup.h"

void RunAutomaticBackup(const DockFolder&, DockControl&, StatusSink&) {
    // Filled in with the rotation and backup.
}
