#pragma once
// A profile put into one .zip that goes to another PC: every file of its
// folder byte for byte, the pictures its dock files point to, and a
// manifest with this PC's folders, by which the paths are made to fit there.
// Never a program or a library: only pictures of the kinds a dock shows.
#include <string>
#include <string_view>
#include <vector>

#include "profiles/DockFolder.h"
#include "profiles/ExportManifest.h"
#include "profiles/StatusSink.h"

// This PC's folders of each kind, as the shell and the dock's folder have
// them; a kind the shell does not know here is left out.
Places PlacesOfThisPc(const DockFolder& dock);

// Where a path a dock file names leads: one under an environment variable
// expanded, one relative to the dock's folder made full.
std::wstring WherePathLeads(std::wstring_view path, const DockFolder& dock);

// Whether a file of this name is a picture the export brings along
// (".png .ico .bmp .jpg .jpeg .gif").
bool IsPictureFile(std::wstring_view path);

// Exports the listed profile name into the archive at archive, written
// beside it and put in place by one rename, so that an existing archive is
// replaced only whole. places: this PC's folders (PlacesOfThisPc). A green
// line when written, with an olive one for the pictures named that were not
// found; a red line why, when not. True when written.
bool ExportProfile(const DockFolder& dock, std::wstring_view name, const std::wstring& archive, const Places& places,
                   StatusSink& status);

// The program's exit codes after "/export NAME FILE". Scripts test them: the
// first ones mean what they mean after a switch (ProfileSwitch.h).
enum class ExportResult : int {
    Exported = 0,
    UnexpectedError = 1,  // a run-time error stopped it; the message box says which
    NotUnderstood = 2,    // the name can be no profile's, the file is empty, or something follows it
    NoSuchProfile = 3,
    FolderBusy = 7,       // no turn with the dock's files (FolderLock.h); nothing written
    NotWritten = 12,      // the archive could not be written; a file already there is as it was
};

// "/export NAME FILE": the profile into the archive at file, a path taken
// from the working folder when it is not full, in the dock folder's turn.
// Nothing is said when it was written; a failure in one message box.
ExportResult ExportToFile(const DockFolder& dock, std::wstring_view name, std::wstring_view file, bool understood,
                          StatusSink& status);
