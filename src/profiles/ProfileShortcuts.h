#pragma once
// Shortcuts that switch the dock to a profile with one double click
// ("/restore NAME"): what such a shortcut holds, which profile one names,
// making one on the user's desktop (and naming the other shortcuts that
// have its key), and keeping the desktop's shortcuts pointed at a profile
// that was renamed.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/RunMode.h"
#include "common/ShellLink.h"
#include "profiles/Disk.h"
#include "profiles/DockFolder.h"
#include "profiles/StatusSink.h"

// The name the desktop shortcut dialog offers: "Tessarine - NAME".
std::wstring PrefilledShortcutName(std::wstring_view profile);

// Whether a shortcut may have this name: a plain file name
// (IsPlainFileName), still short enough to be one with ".lnk" after it.
bool IsValidShortcutName(std::wstring_view name);

// The file name of the shortcut called name: name.lnk.
std::wstring ShortcutFileName(std::wstring_view name);

// The file of the shortcut called name in folder: folder\name.lnk.
std::wstring ShortcutFile(const std::wstring& folder, std::wstring_view name);

// The file names of the shortcuts (".lnk", any case) directly in folder, in
// the order the file search returns them.
std::vector<std::wstring> ShortcutFilesIn(const std::wstring& folder);

// The arguments that switch to profile: /restore "NAME", followed by
// " /settings" for the restore options' index 0 and " /items" for 1; the
// complete profile (2) needs nothing more.
std::wstring SwitchArguments(std::wstring_view profile, int scopeIndex);

// The switch that arguments ask the program for (its profile and restore
// options' index), read as the program reads its own command line; nothing
// when they are no switch it would carry out.
std::optional<RestoreCommand> SwitchOf(std::wstring_view arguments);

// A shortcut that starts program (this program's full path) with arguments
// in the dock's folder and shows the program's icon.
Shortcut ProgramShortcut(const std::wstring& program, const DockFolder& dock, std::wstring arguments,
                         std::wstring description, WORD hotKey = 0);

// The ProgramShortcut that switches to profile (SwitchArguments), with the
// shortcut key hotKey (0 for none) and a comment naming the profile.
Shortcut SwitchShortcut(const std::wstring& program, const DockFolder& dock, std::wstring_view profile,
                        int scopeIndex, WORD hotKey);

// Writes shortcut as the file path by WriteFileInPlace: under a temporary
// name of ours beside it, put in place by one rename, over a file already
// there only when existing says Replace. True when path holds it.
bool WriteShortcutInPlace(const std::wstring& path, const Shortcut& shortcut, ExistingFile existing);

// The user's desktop folder, or empty when the system has none.
std::wstring UserDesktopFolder();

// A folder whose shortcuts' keys Windows takes for the whole session, and
// how the status line names it ("on your desktop").
struct ShortcutKeyPlace {
    std::wstring folder;
    std::wstring where;
    bool withSubfolders = false;  // the Start menu's: the folders in it too
};

// Where Windows takes shortcut keys from: the user's and all users'
// desktop (the shortcuts directly in it) and Start menu (with every folder
// in it), as the known folders say; one the system lacks is left out.
std::vector<ShortcutKeyPlace> ShortcutKeyPlaces();

// A shortcut found in a ShortcutKeyPlace: its name, with the folders it is
// in below the place, and the place's where.
struct PlacedShortcut {
    std::wstring name;
    std::wstring where;
    bool operator==(const PlacedShortcut&) const = default;
};

// The shortcuts in places other than the file skip whose key is hotKey, in
// the places' order. A folder or a shortcut that cannot be read is passed
// over; the look stops after the first thousand shortcuts and eight levels
// of folders, so that a crowded Start menu never holds up the dialog.
std::vector<PlacedShortcut> ShortcutsWithKey(const std::vector<ShortcutKeyPlace>& places, WORD hotKey,
                                             const std::wstring& skip);

// Asked before a file of the shortcut's name is replaced: true to replace it.
using ReplaceQuestion = std::function<bool(std::wstring_view shortcutName)>;

// Makes shortcut on the desktop (a folder, empty when there is none) under
// name. A file of that name already there is replaced only when mayReplace
// says so; otherwise nothing changes and nothing is said. Writes
// "Desktop shortcut "NAME" made." or a red line, when name is no file name,
// there is no desktop folder or the file could not be written; then nothing
// has changed. Once made, an olive line names each other shortcut in
// keyPlaces (ShortcutsWithKey) that has its key, which may start that one
// instead.
void MakeDesktopShortcut(const std::wstring& desktop, const Shortcut& shortcut, std::wstring_view name,
                         const ReplaceQuestion& mayReplace, const std::vector<ShortcutKeyPlace>& keyPlaces,
                         StatusSink& status);

// After the profile from was renamed to: every shortcut in folder (the
// desktop) that starts program with a switch to from now switches to, with
// its restore options as they were; one whose name is the prefilled one
// for from takes the prefilled one for to, unless a file has that name
// already. Only the arguments and our own comment change: the rest of the
// shortcut is kept as the user set it. The number of shortcuts changed; a
// red line for each that could not be, and for each that could not be read,
// since it may be one of ours.
int MakeShortcutsFollow(const std::wstring& folder, const std::wstring& program, std::wstring_view from,
                        std::wstring_view to, StatusSink& status);
