#pragma once
// What a switch, and the window's restore alike, keeps before it restores:
// the live files as the dock left them when it closed, in the profile
// "before-switch", so that what the user changed since the last backup can
// always be had back. The profile is written like the automatic run's newest
// generation, in a row of one, and each keep replaces it; like the automatic
// generations' names, the name is the program's.
#include <string>
#include <string_view>

#include "profiles/DockFolder.h"
#include "profiles/ProfileName.h"
#include "profiles/ProfileOperations.h"
#include "profiles/StatusSink.h"

enum class KeepResult {
    Kept,            // "before-switch" now holds the live files
    NothingToKeep,   // the switch loses nothing; the earlier "before-switch" stays
    Failed,          // the red lines say why; the earlier "before-switch" stays
};

// Puts right what a keep that was cut off left behind: the earlier
// "before-switch" back under its name, no working folder of the keep.
void ClearKeepLeftovers(const DockFolder& dock);

// What a start clears of the work a crash cut off, before the list is read:
// every change of several steps settled (its lines go to status), a
// restore's temporary copies beside the dock's files, and what a keep of an
// earlier version left. Like RemoveLeftoverCopies it only tries the folder's
// turn and leaves them while another run works; a later start does it.
void ClearLeftoversAtStart(const DockFolder& dock, StatusSink& status);

// Keeps the live files in "before-switch" before the profile name is
// restored with scope. Nothing needs keeping when name is "before-switch"
// itself (that would overwrite the state the user goes back to), when every
// live file of the scope already holds the same bytes as name's or is one
// that name lacks (the restore changes nothing; files outside the scope are
// not touched by it, and a missing one only gets its red line), or when none
// of the live files exists. A live file that does not exist is left
// out of the kept profile. A file that cannot be read fails the keep, with
// "Backup of <file> failed!", and so does a run-time error (shown through
// status). What was kept is told in one green line. Runs in the folder's
// turn, before anything is restored.
KeepResult KeepBeforeSwitch(const DockFolder& dock, std::wstring_view name, RestoreScope scope, StatusSink& status);

// Why the profile name was not restored when the keep failed, without a
// closing mark: the switch lists the failures after it, the window ends it.
std::wstring NotKeptText(std::wstring_view name);
