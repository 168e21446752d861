#pragma once
// A profile's rename in every "profiles" folder that holds it, whole or not
// done, also across a cut. Before the first folder changes, the rename is
// noted in a small record of ours beside the dock's files; it goes when the
// folders agree again. A rename cut off by a crash or a power cut, or one
// whose undo Windows refused, leaves the record, and the next start puts the
// profile under one name before the list is read.
#include <string>
#include <string_view>

#include "profiles/DockFolder.h"
#include "profiles/StatusSink.h"

// The record's file name, in the folder the program writes (Written): a
// start looks for nothing else, so when no rename is under way it costs one
// look at this path.
inline constexpr std::wstring_view kRenameRecordName = L"~profile-rename";

// Renames the profile from to `to` in every "profiles" folder that holds it,
// the program folder's first (FoldersHolding). A change of case only goes by
// a name of ours in between: Windows takes the two names for one folder and
// may keep the old spelling (Wine does). When a folder cannot be renamed,
// those renamed are taken back; each that cannot be is a red line naming
// where it is and where it should be, and the next start puts it right.
// True when every folder has the new name. The caller takes the folder's
// turn and has checked the names.
bool RenameEverywhere(const DockFolder& dock, std::wstring_view from, std::wstring_view to, StatusSink& status);

// Puts a rename that a cut or a refused undo left half done under one name
// in every "profiles" folder: where every folder has the new name it stays
// done, else it is taken back, and where that is refused it is finished. The
// record goes then; while it cannot, it stays for a later start. True when
// no rename is left half done. The caller takes the folder's turn.
bool SettleCutOffRename(const DockFolder& dock);
