#include "profiles/ProfileOperations.h"

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "common/FileNames.h"
#include "common/Text.h"
#include "dock/DockDetection.h"
#include "profiles/Disk.h"
#include "profiles/FolderLock.h"
#include "profiles/KeepFailure.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileName.h"
#include "profiles/RunTimeError.h"
#include "profiles/ChangeJournal.h"

RestoreScope RestoreScopeOfIndex(int index) { return {index != 1, index != 0}; }

std::wstring ListedProfileFolder(const DockFolder& dock, std::wstring_view name) {
    return LiteralPath(dock.Profile(name));
}

namespace {
// Said once after the red lines of the files, when Windows refused a new
// file of ours in folder (ending in a separator): no other program holds
// anything there, and trying again will not help.
void TellWritingRefused(std::wstring_view folder, StatusSink& status) { status.StatusError(WritingRefusedText(folder)); }
}  // namespace

bool CopyLiveFilesInto(const DockFolder& dock, const std::wstring& folder, StatusSink& status,
                       MissingLiveFile missing, KeepFailures* failures) {
    bool allCopied = true;
    bool writingRefused = false;
    for (auto file : kProfileFileSet) {
        const std::wstring live = dock.LiveFile(file);
        // Only a file that is not there is left out: one whose look was
        // refused is copied, or fails as a copy.
        if (missing == MissingLiveFile::LeftOut && PresenceOf(live) == Presence::Absent) continue;
        StagedCopy copy(live, folder + std::wstring(file));
        if (copy.Commit()) continue;
        NoteCopyFailure(failures, KeepFailure::Step::FileNotCopied, live, folder);
        allCopied = false;
        writingRefused = writingRefused || copy.WritingRefused();
        status.StatusError(L"Backup of " + std::wstring(file) + L" failed!");
    }
    // Every backup writes below the profiles folder; where Windows refuses
    // it, it refuses that folder's tree as a whole.
    if (writingRefused) TellWritingRefused(dock.Profiles(), status);
    return allCopied;
}

std::wstring BackupSucceededText(std::wstring_view name) {
    return L"Backup " + QuotedName(name) + L" succeeded.";
}

namespace {
// A backup folder whose program was cut off: the process that filled it is
// gone (or its id has come round to us). One that another copy of the
// program is still filling stays.
void RemoveAbandonedBackupFolders(const DockFolder& dock) {
    const DWORD self = ::GetCurrentProcessId();
    for (const std::wstring& profiles : dock.AllProfiles())
        ForEachEntry(profiles, [&](const FolderEntry& entry) {
            const auto owner = BackupFolderOwner(entry.name);
            if (entry.IsFolder() && owner && (*owner == self || !ProcessRunning(*owner))) {
                const CleanUpTries cleanUp;
                RemoveFolderTree(profiles + std::wstring(entry.name));
            }
            return true;
        });
}

// A new profile is filled in a hidden folder of its own and takes its name
// by one rename when the copying has ended, so that a backup cut off never
// leaves half a profile in the list. True when all three files were copied
// and the profile has its name.
bool FillNewProfile(const DockFolder& dock, const std::wstring& profile, StatusSink& status) {
    const std::wstring folder = dock.Profile(BackupFolderName(::GetCurrentProcessId()));
    CreateFolder(folder);
    SetHidden(folder, true);
    const bool allCopied = CopyLiveFilesInto(dock, folder + L'\\', status);
    // Shown before it is named: cut off in between, the list still leaves
    // it out by its name, and a profile is never left hidden.
    SetHidden(folder, false);
    if (RenameOnDisk(folder, profile)) return allCopied;
    {
        const CleanUpTries cleanUp;
        RemoveFolderTree(folder);
    }
    status.StatusError(L"Backup failed!");
    return false;
}

std::wstring RestoreFailedText(std::wstring_view file) { return L"Restore of " + std::wstring(file) + L" failed!"; }

// A delete is one change of the journal: every folder that holds the
// profile (it may be kept in the per-user copy and in the program folder)
// first moves aside under a name of ours, so that one held file refuses the
// whole delete before anything is gone; then each goes to the Recycle Bin
// under its own name (ChangeKind::Delete).
ChangeOutcome RemoveProfileEverywhere(const DockFolder& dock, std::wstring_view name, StatusSink& status) {
    // A change that still waits to be settled may name the profile's folders.
    if (AnyChangePending(dock)) return ChangeOutcome::Undone;
    const std::optional<std::vector<std::wstring>> folders = FoldersHolding(dock, name);
    if (!folders || folders->empty()) return ChangeOutcome::Undone;
    Change removal{ChangeKind::Delete};
    const unsigned tag = ::GetCurrentProcessId() * 2654435761u ^ ::GetTickCount();
    for (const std::wstring& profiles : *folders)
        removal.moves.push_back({profiles, std::wstring(name), DeletingFolderName(tag)});
    return RunChange(dock, removal, status);
}
}  // namespace

std::wstring ProfileFolderToOpen(const DockFolder& dock, std::wstring_view name) {
    const std::vector<std::wstring> folders = dock.AllProfiles();
    for (const std::wstring& profiles : folders)
        if (HoldsProfile(profiles, name)) return profiles + std::wstring(name);
    return folders.front() + std::wstring(name);
}

void OpenProfileFolder(const DockFolder& dock, std::wstring_view name, const FolderOpener& open, StatusSink& status) {
    if (!IsProfileFolderName(name) || !open(ProfileFolderToOpen(dock, name)))
        status.StatusError(L"Could not open the profile's folder!");
}

void BackupProfile(const DockFolder& dock, std::wstring_view name, StatusSink& status) {
    const HeldFileWaits waits;
    try {
        // The name may have been pasted past the dialog's key filter; it must
        // be one plain folder under "profiles" before anything is created.
        if (!IsValidProfileName(dock, name)) {
            status.StatusError(L"Invalid profile name! No Backups done.");
            return;
        }
        // An existing folder is fine; any other failure shows as failed copies.
        CreateFolder(dock.Profiles());
        RemoveAbandonedBackupFolders(dock);
        const std::wstring profile = ListedProfileFolder(dock, name);
        bool allCopied;
        if (Exists(profile)) {
            // Over an existing profile each file is replaced on its own, old
            // or new, and the user's other files in the folder stay.
            RemoveTemporaryCopies(profile, kProfileFileSet);
            allCopied = CopyLiveFilesInto(dock, profile + L'\\', status);
        } else {
            allCopied = FillNewProfile(dock, profile, status);
        }
        if (allCopied) status.StatusSuccess(BackupSucceededText(name));
    } catch (...) {
        ShowRunTimeError(status);
        status.StatusError(L"Backup failed!");
    }
}

bool RestoreProfile(const DockFolder& dock, std::wstring_view name, RestoreScope scope, StatusSink& status) {
    const HeldFileWaits waits;
    try {
        // Every file of the scope is copied beside its live file first; only
        // then do the live files change, one rename each, so that a restore
        // cut off leaves the old set whole but for those renames. A file
        // whose copy failed is not replaced; the others are.
        bool allRestored = true;
        bool writingRefused = false;
        std::vector<std::pair<std::wstring_view, StagedCopy>> staged;
        for (auto file : kProfileFileSet) {
            if (!scope.Includes(file)) continue;
            StagedCopy copy(dock.SavedFile(name, file), dock.LiveFileToWrite(file));
            if (copy.Ready()) {
                staged.emplace_back(file, std::move(copy));
            } else {
                allRestored = false;
                writingRefused = writingRefused || copy.WritingRefused();
                status.StatusError(RestoreFailedText(file));
            }
        }
        for (auto& [file, copy] : staged) {
            if (copy.Commit()) continue;
            allRestored = false;
            status.StatusError(RestoreFailedText(file));
        }
        if (writingRefused) TellWritingRefused(dock.Written(), status);
        return allRestored;
    } catch (...) {
        ShowRunTimeError(status);
        status.StatusError(L"Restore failed!");
        return false;
    }
}

void ClearCutOffWork(const DockFolder& dock) {
    // Restores write beside the dock's files, in the per-user copy when there
    // is one; earlier versions of the program wrote into the program folder.
    RemoveTemporaryCopies(dock.Written(), kProfileFileSet);
    if (!dock.PerUserCopy().empty()) RemoveTemporaryCopies(dock.Program(), kProfileFileSet);
}

void RemoveLeftoverCopies(const DockFolder& dock) {
    // Copies that a restore of another run has staged and not yet put in
    // place look the same as a crash's: they are left while another run
    // works on the folder. A start does not wait for it.
    NoStatus unseen;
    if (const FolderTurn turn(dock, unseen, 0); turn) ClearCutOffWork(dock);
}

void DeleteProfile(const DockFolder& dock, std::wstring_view name, StatusSink& status) {
    const HeldFileWaits waits;
    try {
        // Nothing but one folder directly under "profiles" can ever be
        // removed.
        const bool removed =
            IsProfileFolderName(name) && RemoveProfileEverywhere(dock, name, status) == ChangeOutcome::Done;
        if (removed)
            status.StatusSuccess(L"1 profile deleted");
        else
            status.StatusError(L"Could not delete profile!");
    } catch (...) {
        status.StatusError(L"Could not delete profile!");
        ShowRunTimeError(status);
    }
}
