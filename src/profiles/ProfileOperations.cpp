#include "profiles/ProfileOperations.h"

#include "profiles/Disk.h"
#include "profiles/ProfileName.h"
#include "profiles/RunTimeError.h"

RestoreScope RestoreScopeOfIndex(int index) { return {index != 1, index != 0}; }

bool CopyLiveFilesInto(const DockFolder& dock, const std::wstring& folder, StatusSink& status) {
    bool allCopied = true;
    for (auto file : kProfileFileSet) {
        if (CopyFileSafely(dock.LiveFile(file), folder + std::wstring(file))) continue;
        allCopied = false;
        status.StatusError(L"Backup of " + std::wstring(file) + L" failed!");
    }
    return allCopied;
}

std::wstring BackupSucceededText(std::wstring_view name) {
    return L"Backup \"" + std::wstring(name) + L"\" succeeded.";
}

void BackupProfile(const DockFolder& dock, std::wstring_view name, StatusSink& status) {
    try {
        // The name may have been pasted past the dialog's key filter; it must
        // be one plain folder under "profiles" before anything is created.
        if (!IsValidProfileName(dock, name)) {
            status.StatusError(L"Invalid profile name! No Backups done.");
            return;
        }
        // An existing folder is fine; any other failure shows as failed copies.
        CreateFolder(dock.Profiles());
        CreateFolder(dock.Profile(name));
        if (CopyLiveFilesInto(dock, dock.Profile(name) + L'\\', status)) status.StatusSuccess(BackupSucceededText(name));
    } catch (...) {
        ShowRunTimeError(status);
        status.StatusError(L"Backup failed!");
    }
}

bool RestoreProfile(const DockFolder& dock, std::wstring_view name, RestoreScope scope, StatusSink& status) {
    try {
        bool allRestored = true;
        for (auto file : kProfileFileSet) {
            const bool inScope = file == L"Settings.xml" ? scope.settings : scope.itemsAndDocklets;
            if (!inScope || CopyFileSafely(dock.SavedFile(name, file), dock.LiveFile(file))) continue;
            allRestored = false;
            status.StatusError(L"Restore of " + std::wstring(file) + L" failed!");
        }
        return allRestored;
    } catch (...) {
        ShowRunTimeError(status);
        status.StatusError(L"Restore failed!");
        return false;
    }
}

void DeleteProfile(const DockFolder& dock, std::wstring_view name, StatusSink& status) {
    try {
        // Nothing but one folder directly under "profiles" can ever be
        // removed. The shell reaches every folder a backup could have made;
        // one that the list shows but the shell cannot reach (named like a
        // device, or with paths past the classic length) goes through the
        // literal paths.
        const std::wstring folder = dock.Profile(name);
        const bool removed = IsProfileFolderName(name) &&
                             (IsValidProfileName(dock, name) ? DeleteFolder(folder) : RemoveFolderTree(folder));
        if (removed)
            status.StatusSuccess(L"1 profile deleted");
        else
            status.StatusError(L"Could not delete profile!");
    } catch (...) {
        status.StatusError(L"Could not delete profile!");
        ShowRunTimeError(status);
    }
}
