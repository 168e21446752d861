#include "profiles/BeforeSwitch.h"

#include <algorithm>
#include <string>

#include "common/FileNames.h"
#include "profiles/AutoBackup.h"
#include "profiles/Disk.h"
#include "profiles/ProfileName.h"
#include "profiles/RunTimeError.h"

namespace {
constexpr GenerationRow kKeptRow{kBeforeSwitchName, {}, {}, kKeepStagingFolderName, kKeepTrashFolderName, {}};

bool RestoreChangesNothing(const DockFolder& dock, std::wstring_view name, RestoreScope scope) {
    return std::all_of(kProfileFileSet.begin(), kProfileFileSet.end(), [&](std::wstring_view file) {
        return !scope.Includes(file) || SameFileContents(dock.LiveFile(file), dock.SavedFile(name, file));
    });
}

bool AnyLiveFile(const DockFolder& dock) {
    return std::any_of(kProfileFileSet.begin(), kProfileFileSet.end(),
                       [&](std::wstring_view file) { return Exists(dock.LiveFile(file)); });
}
}  // namespace

void ClearKeepLeftovers(const DockFolder& dock) { ClearRenewalLeftovers(dock, kKeptRow); }

KeepResult KeepBeforeSwitch(const DockFolder& dock, std::wstring_view name, RestoreScope scope, StatusSink& status) {
    const HeldFileWaits waits;
    try {
        if (SameFileName(name, kBeforeSwitchName) || RestoreChangesNothing(dock, name, scope) || !AnyLiveFile(dock))
            return KeepResult::NothingToKeep;
        bool filled = false;
        const bool kept = RenewGenerations(dock, kKeptRow, [&](const std::wstring& folder) {
            filled = CopyLiveFilesInto(dock, folder, status, MissingLiveFile::LeftOut);
            return filled;
        });
        if (kept) return KeepResult::Kept;
        // A file that could not be copied has its own red line already.
        if (filled) status.StatusError(L"Backup failed!");
        return KeepResult::Failed;
    } catch (...) {
        ShowRunTimeError(status);
        return KeepResult::Failed;
    }
}
