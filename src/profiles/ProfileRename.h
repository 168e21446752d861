#pragma once
// Renaming a profile in place, the window's "Rename...". A renamed
// automatic generation or "before-switch" becomes an ordinary profile that
// no automatic run and no switch replaces: the way to keep one.
#include <string>
#include <string_view>

#include "profiles/DockFolder.h"
#include "profiles/StatusSink.h"

// The desktop shortcuts that follow a rename: those in folder (the user's
// desktop; empty for none) that start program, this program's full path.
struct FollowingShortcuts {
    std::wstring folder;
    std::wstring program;
};

enum class RenameResult { Renamed, Unchanged, Refused, Failed };

// Renames the profile from to `to` in every "profiles" folder that holds
// it, the program folder's first, as a delete goes: when the second cannot
// be renamed, the first is renamed back. A change of case only is a rename.
// The same name says nothing and changes nothing. Refused with a red line,
// and nothing renamed, for a name that is no valid profile name, one of the
// program's own (which the next automatic run or switch would replace),
// or another listed profile's. Then the desktop shortcuts of
// FollowingShortcuts that switch to from switch to `to` (MakeShortcutsFollow),
// and a green line says what was done and that shortcuts and scheduled
// tasks elsewhere still name from. The caller takes the folder's turn.
RenameResult RenameProfile(const DockFolder& dock, std::wstring_view from, std::wstring_view to,
                           const FollowingShortcuts& shortcuts, StatusSink& status);
