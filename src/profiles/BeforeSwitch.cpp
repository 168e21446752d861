#include "profiles/BeforeSwitch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/FileNames.h"
#include "common/Text.h"
#include "profiles/AutoBackup.h"
#include "profiles/Disk.h"
#include "profiles/FolderLock.h"
#include "profiles/ProfileName.h"
#include "profiles/RunTimeError.h"

namespace {
constexpr GenerationRow kKeptRow{kBeforeSwitchName, {}, {}, kKeepStagingFolderName, kKeepTrashFolderName, {}};

// A file the profile lacks is one the restore cannot change: it only gets
// its red line. Keeping for it would put the live files over the earlier
// "before-switch", which the user may need, for a restore that changes
// nothing.
bool RestoreChangesNothing(const DockFolder& dock, std::wstring_view name, RestoreScope scope) {
    return std::all_of(kProfileFileSet.begin(), kProfileFileSet.end(), [&](std::wstring_view file) {
        const std::wstring saved = dock.SavedFile(name, file);
        return !scope.Includes(file) || !Exists(saved) || SameFileContents(dock.LiveFile(file), saved);
    });
}

// A live file whose look was refused may be there: it is kept if it can be.
bool AnyLiveFile(const DockFolder& dock) {
    return std::any_of(kProfileFileSet.begin(), kProfileFileSet.end(),
                       [&](std::wstring_view file) { return PresenceOf(dock.LiveFile(file)) != Presence::Absent; });
}

// Under Program Files the profiles may all lie in the program folder's
// "profiles" while the per-user copy has none yet: the keep makes it there,
// as a backup would. A "profiles" folder that is gone everywhere is not made
// again.
void MakeProfilesFolderWhereOthersAre(const DockFolder& dock) {
    const std::vector<std::wstring> folders = dock.AllProfiles();
    if (!Exists(dock.Profiles()) && std::any_of(folders.begin(), folders.end(), Exists))
        CreateFolder(dock.Profiles());
}
}  // namespace

void ClearKeepLeftovers(const DockFolder& dock) { ClearRenewalLeftovers(dock, kKeptRow); }

void ClearLeftoversAtStart(const DockFolder& dock, StatusSink& status) {
    // One try of the turn for all of it, as RemoveLeftoverCopies does; the
    // turn settles what an earlier run left unfinished.
    if (const FolderTurn turn(dock, status, 0); turn) {
        ClearCutOffWork(dock);
        // Cut off between its renames, a keep leaves the earlier
        // "before-switch" hidden under a name of ours: put back before the
        // list is read.
        ClearKeepLeftovers(dock);
    }
}

std::wstring NotKeptText(std::wstring_view name) {
    return L"The profile " + QuotedName(name) + L" was not restored, because Tessarine's current files could not be "
           L"kept in the profile " + Quoted(kBeforeSwitchName) + L" first";
}

KeepResult KeepBeforeSwitch(const DockFolder& dock, std::wstring_view name, RestoreScope scope, StatusSink& status) {
    const HeldFileWaits waits;
    try {
        if (SameFileName(name, kBeforeSwitchName) || RestoreChangesNothing(dock, name, scope) || !AnyLiveFile(dock))
            return KeepResult::NothingToKeep;
        MakeProfilesFolderWhereOthersAre(dock);
        bool filled = false;
        const bool kept = RenewGenerations(
            dock, kKeptRow,
            [&](const std::wstring& folder) {
                filled = CopyLiveFilesInto(dock, folder, status, MissingLiveFile::LeftOut);
                return filled;
            },
            status);
        if (kept) {
            status.StatusSuccess(L"Tessarine's current files were kept in the profile " + Quoted(kBeforeSwitchName) +
                                 L".");
            return KeepResult::Kept;
        }
        // A file that could not be copied has its own red line already.
        if (filled) status.StatusError(L"Backup failed!");
        return KeepResult::Failed;
    } catch (...) {
        ShowRunTimeError(status);
        return KeepResult::Failed;
    }
}
