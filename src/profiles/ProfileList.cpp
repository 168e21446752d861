#include "profiles/ProfileList.h"

#include <windows.h>

#include "common/UniqueHandle.h"
#include "common/WaitCursor.h"

namespace {
bool IsDotEntry(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == L'\0') || (name[0] == L'.' && name[1] == L'.' && name[2] == L'\0');
}

// The search leaves out hidden and system entries, as a search that asks
// for folders only by attribute would.
bool IsListedFolder(const WIN32_FIND_DATAW& entry) {
    constexpr DWORD kExcluded = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (entry.dwFileAttributes & kExcluded) == 0 &&
           !IsDotEntry(entry.cFileName);
}
}  // namespace

void ListSubfolders(const std::wstring& folder, std::vector<std::wstring>& list) {
    WaitCursor hourglass;
    WIN32_FIND_DATAW entry{};
    UniqueFindHandle search(::FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &entry,
                                               FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return;
    do {
        if (IsListedFolder(entry)) list.push_back(folder + entry.cFileName);
    } while (::FindNextFileW(search.get(), &entry));
}

void RefreshBackupList(const DockFolder& dock, ProfileListView& view, StatusSink& status) {
    const std::wstring profilesFolder = dock.Profiles();
    std::vector<std::wstring> paths;
    ListSubfolders(profilesFolder, paths);

    std::vector<std::wstring> names;
    names.reserve(paths.size());
    for (const std::wstring& path : paths) names.push_back(path.substr(profilesFolder.size()));
    view.ReplaceProfiles(names);

    if (!names.empty())
        status.StatusSuccess(std::to_wstring(names.size()) + L" Backups loaded.");
    else
        status.StatusNotice(L"Could not find any Backups.");
}
