#include "profiles/ProfileList.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

#include "common/FileNames.h"
#include "common/Text.h"
#include "common/WaitCursor.h"
#include "profiles/Disk.h"
#include "profiles/ProfileName.h"

namespace {
// Hidden and system folders are left out, as a search that asks for folders
// only by attribute would leave them out.
bool IsListedFolder(const FolderEntry& entry) {
    constexpr DWORD kExcluded = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return entry.IsFolder() && (entry.attributes & kExcluded) == 0;
}

// Visits the subfolders of folder that the list shows, with the hourglass
// up while the search runs.
template <typename Visit>
void ForEachListedFolder(const std::wstring& folder, Visit visit) {
    WaitCursor hourglass;
    ForEachEntry(folder, [&](const FolderEntry& entry) {
        if (IsListedFolder(entry)) visit(entry);
        return true;
    });
}
}  // namespace

void ListSubfolders(const std::wstring& folder, std::vector<std::wstring>& list) {
    ForEachListedFolder(folder, [&](const FolderEntry& entry) { list.push_back(folder + std::wstring(entry.name)); });
}

std::vector<ListedProfile> ListedProfilesWithTimes(const DockFolder& dock) {
    std::vector<ListedProfile> profiles;
    for (const std::wstring& profilesFolder : dock.AllProfiles()) {
        // Names repeat only across folders: the first folder's are taken as
        // they come, without comparing them all with one another.
        const std::size_t earlier = profiles.size();
        // The time comes with the name from the search itself: a list of
        // thousands of profiles asks the disk nothing more.
        ForEachListedFolder(profilesFolder, [&](const FolderEntry& entry) {
            // The program's own working folders are hidden while they exist,
            // but a crash can cut a run off before it hid one or after it
            // showed one again: they are left out by their names.
            if (IsWorkingFolderName(entry.name)) return;
            // A name kept both in the per-user copy and in the program
            // folder is one profile, restored file by file from where the
            // dock would find it.
            const bool listed =
                std::any_of(profiles.begin(), profiles.begin() + static_cast<std::ptrdiff_t>(earlier),
                            [&](const ListedProfile& shown) { return SameFileName(shown.name, entry.name); });
            if (!listed) profiles.push_back({std::wstring(entry.name), entry.lastWrite});
        });
    }
    return profiles;
}

std::vector<std::wstring> ListedProfiles(const DockFolder& dock) {
    std::vector<std::wstring> names;
    for (ListedProfile& profile : ListedProfilesWithTimes(dock)) names.push_back(std::move(profile.name));
    return names;
}

bool HoldsProfile(const std::wstring& profiles, std::wstring_view name) {
    bool found = false;
    ForEachEntry(profiles, [&](const FolderEntry& entry) {
        found = entry.IsFolder() && SameFileName(entry.name, name);
        return !found;
    });
    return found;
}

std::optional<std::vector<std::wstring>> FoldersHolding(const DockFolder& dock, std::wstring_view name) {
    const std::vector<std::wstring> folders = dock.AllProfiles();
    std::vector<std::wstring> holding;
    for (auto profiles = folders.rbegin(); profiles != folders.rend(); ++profiles) {
        bool found = false;
        const bool walked = ForEachEntry(*profiles, [&](const FolderEntry& entry) {
            found = entry.IsFolder() && SameFileName(entry.name, name);
            return !found;
        });
        if (found)
            holding.push_back(*profiles);
        else if (!walked && PresenceOf(*profiles) != Presence::Absent)
            return std::nullopt;  // a folder that could not be read may hold it
    }
    return holding;
}

bool IsListedProfile(const DockFolder& dock, std::wstring_view name) {
    const std::vector<std::wstring> listed = ListedProfiles(dock);
    return std::any_of(listed.begin(), listed.end(),
                       [&](const std::wstring& profile) { return SameFileName(profile, name); });
}

void RefreshBackupList(const DockFolder& dock, ProfileListView& view, StatusSink& status) {
    const std::vector<ListedProfile> profiles = ListedProfilesWithTimes(dock);
    view.ReplaceProfiles(profiles);

    if (!profiles.empty())
        status.StatusSuccess(std::to_wstring(profiles.size()) + L" Backups loaded.");
    else
        status.StatusNotice(L"Could not find any Backups.");
}

void TellWhereDockFilesAre(const DockFolder& dock, StatusSink& status) {
    if (dock.PerUserCopy().empty()) return;
    std::wstring folder = dock.PerUserCopy();
    folder.pop_back();
    status.StatusNotice(L"Tessarine reads its files from " + Quoted(folder) + L".");
}
