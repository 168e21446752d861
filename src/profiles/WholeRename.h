#pragma once
// A profile's rename in every "profiles" folder that holds it, whole or not
// done, also across a cut: one change of the journal (ChangeJournal.h), which
// the next turn of the dock folder settles when a cut or a refused undo left
// it half done.
#include <string_view>

#include "profiles/DockFolder.h"
#include "profiles/StatusSink.h"

// Renames the profile from to `to` in every "profiles" folder that holds it,
// the program folder's first (FoldersHolding). A change of case only goes by
// a name of ours in between: Windows takes the two names for one folder and
// may keep the old spelling (Wine does). When a folder cannot be renamed,
// those renamed are taken back; each that cannot be is a red line naming
// where it is and where it should be, and the next turn puts it right.
// True when every folder has the new name. The caller has the folder's turn
// and has checked the names.
bool RenameEverywhere(const DockFolder& dock, std::wstring_view from, std::wstring_view to, StatusSink& status);
