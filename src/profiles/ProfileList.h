#pragma once
// Reading the list of profiles from disk.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/DockFolder.h"
#include "profiles/StatusSink.h"

// Appends folder + name for every subfolder of folder (given with its
// trailing separator), in the order the file search returns them. Hidden and
// system folders, "." and ".." and plain files are left out. A missing or
// unreadable folder adds nothing. Shows the hourglass while it searches.
void ListSubfolders(const std::wstring& folder, std::vector<std::wstring>& list);

// A profile as the list shows it: its name, and when its folder was last
// written, which is when the profile was made or last backed up.
struct ListedProfile {
    std::wstring name;
    FILETIME lastWrite{};
};

// Whatever shows the profile list; the main window's list box.
class ProfileListView {
public:
    virtual ~ProfileListView() = default;
    // Replaces every profile shown; any selection is lost.
    virtual void ReplaceProfiles(const std::vector<ListedProfile>& profiles) = 0;
};

// The profiles the list shows, in the order the file search returns them:
// the subfolders of every "profiles" folder of the dock (the per-user copy's
// first) as ListSubfolders finds them, each name once, less the program's own
// working folders. A name in both folders has the time of the per-user
// copy's, the folder that backups write and whose files a restore reads.
std::vector<ListedProfile> ListedProfilesWithTimes(const DockFolder& dock);

// The names alone of ListedProfilesWithTimes.
std::vector<std::wstring> ListedProfiles(const DockFolder& dock);

// Whether profiles (a "profiles" folder, ending in a separator) holds the
// profile name, found as the list finds it: a plain look at the path would
// take a name like "aux" for the device.
bool HoldsProfile(const std::wstring& profiles, std::wstring_view name);

// The "profiles" folders that hold the profile name, the program folder's
// first: an operation on a name kept in both begins where it may be refused
// (no rights there), and a refusal then leaves the per-user copy as it was.
// Nothing when a "profiles" folder that exists could not be read: an
// operation must not take the folders it saw for all that hold the name.
std::optional<std::vector<std::wstring>> FoldersHolding(const DockFolder& dock, std::wstring_view name);

// Whether the list shows a profile of this name, in any case: Windows finds
// its folder by either.
bool IsListedProfile(const DockFolder& dock, std::wstring_view name);

// Rereads the profiles folder, replaces the shown list and writes
// "N Backups loaded." or "Could not find any Backups.".
void RefreshBackupList(const DockFolder& dock, ProfileListView& view, StatusSink& status);

// When the dock's files are in the per-user copy of its folder, an olive line
// that says where, so that the user, or whoever helps them, finds them.
void TellWhereDockFilesAre(const DockFolder& dock, StatusSink& status);
