#include "profiles/ProfileBackup.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "common/FileNames.h"
#include "common/Text.h"
#include "dock/DockDetection.h"
#include "profiles/AutoBackup.h"
#include "profiles/ChangeJournal.h"
#include "profiles/Disk.h"
#include "profiles/HeldFileWaits.h"
#include "profiles/KeepFailure.h"
#include "profiles/ProfileName.h"
#include "profiles/ProfileOperations.h"
#include "profiles/RunTimeError.h"

std::wstring ProfileNotChangedText(std::wstring_view name) {
    return L"The profile " + QuotedName(name) + L" was not changed.";
}
std::wstring ProfileNotMadeText(std::wstring_view name) { return L"The profile " + QuotedName(name) + L" was not made."; }
std::wstring ProfileHoldsNewFilesText(std::wstring_view name) {
    return L"The profile " + QuotedName(name) + L" holds the new files.";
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

// What a backup's folder came to hold.
enum class Filled {
    Whole,    // every live file
    Lacking,  // every live file that is there; the others have their red lines
    Failed,   // a live file that is there could not be copied: the set is not put in place
};

// What stopped a backup, in a line each: which file or folder and why.
// Where Windows refused every new file in the folder, that one line says
// why for all of them.
void TellWhy(const KeepFailures& failures, bool writingRefused, const DockFolder& dock, StatusSink& status) {
    if (writingRefused) {
        status.StatusError(WritingRefusedText(dock.Profiles()));
        return;
    }
    for (const KeepFailure& failure : failures.All()) {
        // A folder of the change that could not be renamed, into its place
        // or out of it: the automatic run's words ("moved on") are its own.
        if (failure.step == KeepFailure::Step::FolderNotRenamed)
            status.StatusError(L"The folder " + Quoted(failure.path) + L" could not be renamed: " +
                               WhyRefused(failure.error) + L".");
        else
            status.StatusError(KeepFailureText(failure));
    }
}

// Fills folder (ending in a separator) with the live files. Over an
// existing profile, earlier is its folder (ending in a separator), else
// empty. A live file that is not there gets its red line and is left out,
// as ever; the earlier copy of it goes along instead, so that the profile
// keeps what it held of it. A saved file the user made read-only is not
// replaced, as a plain file copy refuses it: then nothing is copied.
Filled FillBackupFolder(const DockFolder& dock, const std::wstring& folder, const std::wstring& earlier,
                        KeepFailures& failures, StatusSink& status) {
    for (auto file : kProfileFileSet) {
        const std::wstring saved = earlier + std::wstring(file);
        if (!earlier.empty() && IsReadOnlyFile(saved)) {
            status.StatusError(BackupOfFileFailedText(file));
            status.StatusError(L"The file " + Quoted(saved) + L" is read-only.");
            return Filled::Failed;
        }
    }
    bool lacking = false;
    const LiveFilesCopy copied = CopyEachLiveFile(dock, folder, status, &failures, [&](std::wstring_view file) {
        status.StatusError(BackupOfFileFailedText(file));
        lacking = true;
        const std::wstring saved = earlier + std::wstring(file);
        // An earlier copy whose look was refused may be there: it goes along
        // if it can.
        if (earlier.empty() || PresenceOf(saved) == Presence::Absent) return true;
        if (CopyFileSafely(saved, folder + std::wstring(file))) return true;
        NoteCopyFailure(&failures, KeepFailure::Step::FileNotCopied, saved, folder);
        return false;
    });
    if (!copied.allCopied) {
        TellWhy(failures, copied.writingRefused, dock, status);
        return Filled::Failed;
    }
    return lacking ? Filled::Lacking : Filled::Whole;
}

// A new profile is filled in a hidden folder of its own and takes its name
// by one rename when the copying has ended, so that a backup cut off never
// leaves half a profile in the list. True when all three files were copied
// and the profile has its name.
bool FillNewProfile(const DockFolder& dock, const std::wstring& profile, std::wstring_view name,
                    StatusSink& status) {
    const std::wstring folder = dock.Profile(BackupFolderName(::GetCurrentProcessId()));
    KeepFailures failures;
    CreateFolder(folder);
    const DWORD error = ::GetLastError();
    // Every copy into a folder that could not be made fails for want of
    // it: the user reads of the folder, not of each file.
    if (!IsFolder(folder)) failures.Add({KeepFailure::Step::NothingWritten, WithoutTrailingSeparator(dock.Profiles()), error});
    SetHidden(folder, true);
    const Filled filled = FillBackupFolder(dock, folder + L'\\', L"", failures, status);
    // Shown before it is named: cut off in between, the list still leaves
    // it out by its name, and a profile is never left hidden.
    if (filled != Filled::Failed) {
        SetHidden(folder, false);
        if (RenameOnDisk(folder, profile)) return filled == Filled::Whole;
        status.StatusError(L"Backup failed!");
    } else {
        status.StatusError(ProfileNotMadeText(name));
    }
    const CleanUpTries cleanUp;
    RemoveFolderTree(folder);
    return false;
}

// Which set the profile holds while a change of its backup waits for the
// next turn (the change's red lines say what waits), as far as the disk
// shows it for sure: the earlier set while the new one still waits under
// its name of ours; the new set when the profile holds the live files' own
// bytes. A look or a read that Windows refused tells nothing, and neither
// does a profile that is not under its name (the next turn takes it back).
std::wstring WhatWaitsText(const DockFolder& dock, std::wstring_view name, const std::wstring& staging) {
    const std::wstring profile = dock.Profile(name);
    if (PresenceOf(profile) != Presence::Present) return L"Backup failed!";
    if (PresenceOf(dock.Profile(staging)) == Presence::Present) return ProfileNotChangedText(name);
    const bool holdsLiveFiles = std::all_of(kProfileFileSet.begin(), kProfileFileSet.end(), [&](std::wstring_view file) {
        const std::wstring live = dock.LiveFile(file);
        return PresenceOf(live) == Presence::Absent || SameFileContents(live, profile + L'\\' + std::wstring(file));
    });
    return holdsLiveFiles ? ProfileHoldsNewFilesText(name) : L"Backup failed!";
}

// Over an existing profile the new set is filled beside it and swapped in
// by one change of the journal: the profile moves aside into the backup's
// trash folder, the new set takes its name, and the trash goes. What the user
// keeps there besides the dock's files goes along into the new set. True
// when the new set is in place and whole.
bool ReplaceProfile(const DockFolder& dock, std::wstring_view name, StatusSink& status) {
    // A change that still waits to be settled may name the profile's folder.
    if (AnyChangePending(dock)) {
        status.StatusError(L"An earlier change of the profiles could not be finished yet.");
        status.StatusError(ProfileNotChangedText(name));
        return false;
    }
    const std::wstring staging = BackupFolderName(::GetCurrentProcessId());
    const GenerationRow row{name, {}, {}, staging, kBackupTrashFolderName, {}};
    // A backup's name is a plain one (IsValidProfileName), which needs no
    // literal path; its lines name the files as Explorer shows them.
    const std::wstring earlier = dock.Profile(name) + L'\\';
    KeepFailures failures;
    std::optional<Filled> filled;
    ChangeOutcome outcome = ChangeOutcome::Undone;
    const bool replaced = RenewGenerations(
        dock, row,
        [&](const std::wstring& folder) {
            filled = FillBackupFolder(dock, folder, earlier, failures, status);
            return filled != Filled::Failed;
        },
        status, &failures, &outcome);
    if (replaced) return filled == Filled::Whole;
    const bool filledWhole = filled && filled != Filled::Failed;
    // The fill has told why already; otherwise a step of the change was
    // refused, or its record could not be written.
    if (filledWhole) TellWhy(failures, false, dock, status);
    status.StatusError(outcome == ChangeOutcome::Pending ? WhatWaitsText(dock, name, staging)
                                                          : ProfileNotChangedText(name));
    return false;
}
}  // namespace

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
        // The profile keeps its name as it is spelt on disk. One whose look
        // was refused may exist: it is only ever replaced whole.
        const Spelling existing = FolderSpellingOnDisk(dock.Profiles(), name);
        const bool whole = existing.presence == Presence::Absent
                               ? FillNewProfile(dock, ListedProfileFolder(dock, name), name, status)
                               : ReplaceProfile(dock,
                                                existing.presence == Presence::Present ? existing.name
                                                                                       : std::wstring(name),
                                                status);
        if (whole) status.StatusSuccess(BackupSucceededText(name));
    } catch (...) {
        ShowRunTimeError(status);
        status.StatusError(L"Backup failed!");
    }
}
