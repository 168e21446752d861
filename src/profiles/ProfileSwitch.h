#pragma once
// Switching to a profile in one step, without a window ("/restore NAME"):
// the profile is checked before the dock is touched; then the docks of the
// program folder are asked to close, the live files are kept in the profile
// "before-switch", the profile is restored with the same safe copies as the
// window's restore, and the dock is started. Success says
// nothing; a failure is told in one message box, and the result, which
// becomes the program's exit code, tells a script which failure it was.
#include <optional>
#include <string_view>

#include "dock/DockControl.h"
#include "profiles/DockFolder.h"
#include "profiles/ProfileOperations.h"
#include "profiles/StatusSink.h"

// The program's exit codes after a switch. Scripts test them: a number never
// changes its meaning.
enum class SwitchResult : int {
    Switched = 0,           // restored, and the dock started
    UnexpectedError = 1,    // a run-time error stopped the switch; the message box says which
    NotUnderstood = 2,      // the name can be no profile's, or what follows it is not understood
    NoSuchProfile = 3,      // the list shows no profile of this name
    IncompleteProfile = 4,  // a file of the chosen scope is missing from the profile
    DockStillRunning = 5,   // a dock still ran after the wait: nothing restored
    RestoreFailed = 6,      // some files were not restored; the dock was started all the same
    FolderBusy = 7,         // no turn with the dock's files: another run kept them busy for the whole wait, or
                            // the turn could not be had at all (FolderLock.h); nothing changed
    NotKept = 8,            // the live files could not be kept in "before-switch": nothing restored
    DockNotStarted = 9,     // the dock the switch was to start could not be started
};

// scope is nothing when what follows the name was not understood, which is
// refused like a name that can be no profile's. A dock that was closed is
// always started again, whatever the outcome. The switch runs in the dock
// folder's turn (FolderLock.h), from its checks to the dock start; its
// message box comes after it.
SwitchResult SwitchToProfile(const DockFolder& dock, std::wstring_view name, std::optional<RestoreScope> scope,
                             DockControl& control, StatusSink& status);
