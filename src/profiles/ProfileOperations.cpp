#include "profiles/ProfileOperations.h"

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "common/FileNames.h"
#include "common/Text.h"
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

std::wstring BackupOfFileFailedText(std::wstring_view file) { return L"Backup of " + std::wstring(file) + L" failed!"; }

LiveFilesCopy CopyEachLiveFile(const DockFolder& dock, const std::wstring& folder, StatusSink& status,
                               KeepFailures* failures,
                               const std::function<bool(std::wstring_view file)>& leftOut) {
    LiveFilesCopy copied;
    for (auto file : kProfileFileSet) {
        const std::wstring live = dock.LiveFile(file);
        // Only a file that is not there is left out: one whose look was
        // refused is copied, or fails as a copy.
        if (leftOut && PresenceOf(live) == Presence::Absent) {
            copied.allCopied = leftOut(file) && copied.allCopied;
            continue;
        }
        StagedCopy copy(live, folder + std::wstring(file));
        if (copy.Commit()) continue;
        NoteCopyFailure(failures, KeepFailure::Step::FileNotCopied, live, folder);
        copied.allCopied = false;
        copied.writingRefused = copied.writingRefused || copy.WritingRefused();
        status.StatusError(BackupOfFileFailedText(file));
    }
    return copied;
}

bool CopyLiveFilesInto(const DockFolder& dock, const std::wstring& folder, StatusSink& status,
                       MissingLiveFile missing, KeepFailures* failures) {
    std::function<bool(std::wstring_view)> leftOut;
    if (missing == MissingLiveFile::LeftOut) leftOut = [](std::wstring_view) { return true; };
    const LiveFilesCopy copied = CopyEachLiveFile(dock, folder, status, failures, leftOut);
    // Every backup writes below the profiles folder; where Windows refuses
    // it, it refuses that folder's tree as a whole.
    if (copied.writingRefused) TellWritingRefused(dock.Profiles(), status);
    return copied.allCopied;
}

std::wstring BackupSucceededText(std::wstring_view name) {
    return L"Backup " + QuotedName(name) + L" succeeded.";
}

namespace {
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
