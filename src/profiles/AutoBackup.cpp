#include "profiles/AutoBackup.h"

#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/FileNames.h"
#include "common/StartSteps.h"
#include "common/Text.h"
#include "profiles/Disk.h"
#include "profiles/FolderLock.h"
#include "profiles/ProfileName.h"
#include "profiles/ProfileOperations.h"
#include "profiles/ChangeJournal.h"
#include "profiles/ProfileTime.h"
#include "profiles/RunTimeError.h"

namespace {
constexpr std::wstring_view kNewestGeneration = kAutomaticGenerationNames[0];

// The dock's files in a generation are the run's to write; a temporary copy
// of one is a backup's that was cut off.
bool IsDockFileOrCopy(std::wstring_view name) {
    return std::any_of(kProfileFileSet.begin(), kProfileFileSet.end(), [&](std::wstring_view file) {
        return SameFileName(name, file) || IsTemporaryCopyOf(name, file);
    });
}

// The "profiles" folder where generations are written, as the user finds it
// in Explorer: without the trailing separator.
std::wstring ProfilesFolder(const DockFolder& dock) { return WithoutTrailingSeparator(dock.Profiles()); }

// Makes folder unless it exists. When no folder stands there afterwards,
// notes step on named with the error of the making, taken before the look
// that finds it missing sets an error of its own.
bool MakeFolder(const std::wstring& folder, KeepFailures* failures, KeepFailure::Step step,
                const std::wstring& named) {
    CreateFolder(folder);
    const DWORD error = ::GetLastError();
    if (IsFolder(folder)) return true;
    if (failures) failures->Add({step, named, error});
    return false;
}

constexpr GenerationRow kAutomaticRow{kNewestGeneration, kAutomaticGenerationNames[1], kAutomaticGenerationNames[2],
                                      kStagingFolderName,  kTrashFolderName, kCopyFolderName};

// The folders one renewal touches, named once. A row of one has no second,
// third or copy folder: their paths stay empty, never that of "profiles".
struct Generations {
    Generations(const DockFolder& dock, const GenerationRow& row)
        : first(dock.Profile(row.first)),
          second(PathOf(dock, row.second)),
          third(PathOf(dock, row.third)),
          staging(dock.Profile(row.staging)),
          trash(dock.Profile(row.trash)),
          copy(PathOf(dock, row.copy)) {}
    // The generation that drops out of the row when it moves on.
    const std::wstring& Oldest() const { return third.empty() ? first : third; }
    std::wstring first, second, third, staging, trash, copy;

private:
    static std::wstring PathOf(const DockFolder& dock, std::wstring_view name) {
        return name.empty() ? std::wstring() : dock.Profile(name);
    }
};

// Whether the staging folder holds all three of the dock's files: each is
// put in place by one rename when its copy is whole, so a file that is there
// is complete.
bool HoldsCompleteGeneration(const std::wstring& folder) {
    return std::all_of(kProfileFileSet.begin(), kProfileFileSet.end(),
                       [&](std::wstring_view file) { return Exists(folder + L'\\' + std::wstring(file)); });
}

// A run cut off by a crash may have left its staging folder, or the oldest
// generation under the trash name. The trash goes back to the oldest's place
// when that is free, so that no generation is thrown away. A run cut off
// after autobackup-1 had moved on and before its new generation took the
// name has left that generation complete in the staging folder: the move is
// finished now, or the rotation would take the gap for a missing generation
// and age one out that it keeps.
// The run has the folder's turn, so these folders are never another run's
// still at work.
void CleanUpAfterEarlierRun(const Generations& folders) {
    if (Exists(folders.trash)) {
        const std::wstring& oldest = folders.Oldest();
        if (!Exists(oldest) && RenameOnDisk(folders.trash, oldest))
            SetHidden(oldest, false);
        else
            RemoveFolderTree(folders.trash);
    }
    if (!Exists(folders.first) && Exists(folders.staging) && HoldsCompleteGeneration(folders.staging)) {
        RemoveTemporaryCopies(folders.staging, kProfileFileSet);
        SetHidden(folders.staging, false);
        RenameOnDisk(folders.staging, folders.first);
    }
    for (const std::wstring* ours : {&folders.staging, &folders.copy})
        if (!ours->empty() && Exists(*ours)) RemoveFolderTree(*ours);
    // A generation is never hidden; one an earlier version of the program
    // named and was cut off before it showed it again is shown now.
    for (const std::wstring* generation : {&folders.first, &folders.second, &folders.third})
        SetHidden(*generation, false);
}

// What a renewal changes, written down before it begins: every generation
// moves on by one and the complete staging folder becomes the first, by
// renames, so no saved file is rewritten in place. Each generation takes
// what its predecessor held; one whose predecessor does not exist stays as
// it is. So when the first is missing, the second stays and the third
// receives a copy of it. In a row of one the first generation makes way into
// the trash. The generation that drops out goes once every move is done; the
// staging folder and the copy go when the moves are taken back.
Change RenewalOf(const DockFolder& dock, const GenerationRow& row, bool hasFirst, bool hasSecond, bool hasThird) {
    const std::wstring profiles = dock.Profiles();
    Change renewal;
    const auto move = [&](std::wstring_view from, std::wstring_view to) {
        renewal.moves.push_back({profiles, std::wstring(from), std::wstring(to)});
    };
    if (hasSecond) {
        if (hasThird) move(row.third, row.trash);
        move(hasFirst ? row.second : row.copy, row.third);
    }
    if (hasFirst) move(row.first, row.second.empty() ? row.trash : row.second);
    move(row.staging, row.first);
    renewal.removedWhenDone.push_back({profiles, std::wstring(row.trash)});
    renewal.removedWhenUndone.push_back({profiles, std::wstring(row.staging)});
    if (hasSecond && !hasFirst) renewal.removedWhenUndone.push_back({profiles, std::wstring(row.copy)});
    return renewal;
}

// The generation a move of a renewal moves on, as the user knows it: never a
// working folder of ours, whose name they do not know.
std::wstring GenerationMoved(const JournalMove& move) {
    return move.profiles + (IsWorkingFolderName(move.from) ? move.to : move.from);
}
}  // namespace

void ClearRenewalLeftovers(const DockFolder& dock, const GenerationRow& row) {
    // The folders of a renewal whose record waits are the record's to settle.
    if (!AnyChangePending(dock)) CleanUpAfterEarlierRun(Generations(dock, row));
}

bool RenewGenerations(const DockFolder& dock, const GenerationRow& row,
                      const std::function<bool(const std::wstring& folder)>& fill, StatusSink& status,
                      KeepFailures* failures, ChangeOutcome* outcome) {
    const Generations folders(dock, row);
    // An earlier change that could not be settled yet still names these
    // folders: a renewal on top of it would mix two of them.
    if (AnyChangePending(dock)) {
        if (failures) failures->Add({KeepFailure::Step::EarlierChangePending, ProfilesFolder(dock), ERROR_SUCCESS});
        status.StatusError(L"An earlier change of the automatic backups could not be finished yet.");
        if (outcome) *outcome = ChangeOutcome::Undone;
        return false;
    }
    CleanUpAfterEarlierRun(folders);
    const bool hasFirst = Exists(folders.first);
    const bool hasSecond = !folders.second.empty() && Exists(folders.second);
    const bool hasThird = !folders.third.empty() && Exists(folders.third);
    const Change renewal = RenewalOf(dock, row, hasFirst, hasSecond, hasThird);
    // The new generation is written beside the others, hidden, and takes
    // its place only once all its files are complete: a failed copy (disk
    // full, a locked live file) then costs no generation.
    const auto prepare = [&] {
        // The staging folder is ours and hidden: the user hears of the
        // folder it could not be made in, and of each file that could not
        // be written for want of it.
        if (MakeFolder(folders.staging, failures, KeepFailure::Step::NothingWritten, ProfilesFolder(dock)))
            SetHidden(folders.staging, true);
        if (!fill(folders.staging + L'\\')) return false;
        // What the user keeps in the newest generation besides the dock's
        // files (a note, a folder of icons) goes along into the new one, so
        // that the rotation never ages it out.
        if (hasFirst && !CopyFolderSafely(folders.first, folders.staging, IsDockFileOrCopy)) {
            NoteCopyFailure(failures, KeepFailure::Step::FolderNotCopied, folders.first, folders.staging);
            return false;
        }
        if (hasSecond && !hasFirst) {
            CreateFolder(folders.copy);
            SetHidden(folders.copy, true);
            if (!CopyFolderSafely(folders.second, folders.copy)) {
                NoteCopyFailure(failures, KeepFailure::Step::FolderNotCopied, folders.second, folders.copy);
                return false;
            }
        }
        return true;
    };
    const auto refused = [&](const ChangeRefusal& refusal) {
        if (!failures) return;
        if (refusal.what == ChangeRefusal::What::MoveRefused)
            failures->Add({KeepFailure::Step::FolderNotRenamed, GenerationMoved(refusal.move), refusal.error});
        else
            failures->Add({KeepFailure::Step::NothingWritten, WithoutTrailingSeparator(refusal.folder), refusal.error});
    };
    const ChangeOutcome ended = RunChange(dock, renewal, status, prepare, refused);
    if (outcome) *outcome = ended;
    return ended == ChangeOutcome::Done;
}

namespace {
AutomaticBackupResult RunInTurn(const DockFolder& dock, DockControl& control, StatusSink& status) {
    AutomaticBackupResult result;
    const HeldFileWaits waits;
    StepEnded("folder turn");
    const bool dockRunning = control.IsDockRunning();
    StepEnded("dock check");
    if (dockRunning) {
        status.ShowMessage(L"Tessarine is currently running. Please close it, then try again!");
        return result;
    }
    result.tried = true;
    try {
        // What a crash cut off of a restore, which a start with a window
        // clears as it opens.
        ClearCutOffWork(dock);
        const std::wstring profiles = ProfilesFolder(dock);
        MakeFolder(profiles, &result.failures, KeepFailure::Step::FolderNotMade, profiles);
        // A live file that could not be copied has its own red line already.
        bool filled = false;
        result.kept = RenewGenerations(
            dock, kAutomaticRow,
            [&](const std::wstring& folder) {
                filled = CopyLiveFilesInto(dock, folder, status, MissingLiveFile::Fails, &result.failures);
                return filled;
            },
            status, &result.failures);
        StepEnded("generations renewed");
        if (result.kept)
            status.StatusSuccess(BackupSucceededText(kNewestGeneration));
        else if (filled)
            status.StatusError(L"Backup failed!");
    } catch (...) {
        result.kept = false;
        result.runTimeErrorShown = true;
        ShowRunTimeError(status);
        status.StatusError(L"Backup failed!");
    }
    result.dockStarted = control.StartDock();
    StepEnded("dock started");
    result.generations = GenerationsNow(dock);
    result.changePending = AnyChangePending(dock);
    return result;
}
}  // namespace

std::vector<GenerationNow> GenerationsNow(const DockFolder& dock) {
    std::vector<GenerationNow> generations;
    for (std::wstring_view name : kAutomaticGenerationNames) {
        const Spelling found = FolderSpellingOnDisk(dock.Profiles(), name);
        generations.push_back({std::wstring(name), found.presence == Presence::Present, found.lastWrite,
                               found.presence != Presence::Unknown});
    }
    return generations;
}

std::wstring UnkeptBackupText(const std::vector<KeepFailure>& failures, const std::vector<GenerationNow>& generations,
                              bool changePending, LCID locale) {
    std::wstring text = L"The automatic backup could not keep Tessarine's configuration:";
    for (const KeepFailure& failure : failures) text += L"\n" + KeepFailureText(failure);
    if (failures.empty()) text += L"\nThe new backup could not be put in place.";
    const bool any = std::any_of(generations.begin(), generations.end(),
                                 [](const GenerationNow& generation) { return generation.present; });
    if (!any) {
        text += L"\nThere is no automatic backup yet.";
    } else {
        // Told from what the disk holds after the run: which backup each
        // holds, by the time the list shows for it, and which is missing.
        text += L"\nThe automatic backups now: ";
        for (std::size_t at = 0; at < generations.size(); ++at) {
            const GenerationNow& generation = generations[at];
            text += (at ? L"; " : L"") + Quoted(generation.name);
            text += !generation.seen    ? L" could not be looked at"
                    : generation.present ? L" holds the backup of " + ProfileTimeText(generation.written, locale)
                                         : L" is missing";
        }
        text += L".";
    }
    if (changePending)
        text += L"\nPart of them waits under a name of this program's own; its next run puts it back.";
    return text;
}

std::wstring AutomaticBackupResult::MessageText() const {
    if (noTurn) {
        std::wstring text = L"The automatic backup was not made: " + NoTurnReason(*noTurn);
        if (!dockRanAlready)
            text += dockStarted ? L"\nTessarine has been started all the same."
                                : L"\nTessarine could not be started. Please start it yourself.";
        return text;
    }
    std::wstring text;
    if (Incomplete() && !runTimeErrorShown) text = UnkeptBackupText(failures.All(), generations, changePending);
    if (tried && !dockStarted)
        text += (text.empty() ? L"" : L"\n") + std::wstring(L"Tessarine could not be started. Please start it yourself.");
    return text;
}

AutomaticBackupResult RunAutomaticBackup(const DockFolder& dock, DockControl& control, StatusSink& status) {
    // From the dock check to the dock start: the second run of a double
    // click finds the dock that the first one started.
    AutomaticBackupResult result;
    result.noTurn =
        TryInFolderTurn(dock, status, [&](StatusSink& inTurn) { result = RunInTurn(dock, control, inTurn); });
    if (result.noTurn) {
        // At log-in the user's dock starts through this run: without the
        // turn there is no backup, but the dock all the same. Another run
        // that holds the turn for so long is stuck, as a rule, and may never
        // start it.
        status.StatusError(L"Backup not made!");
        result.dockRanAlready = control.IsDockRunning();
        if (!result.dockRanAlready) result.dockStarted = control.StartDock();
    }
    return result;
}
