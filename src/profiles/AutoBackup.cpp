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
#include "profiles/RenameJournal.h"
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
std::wstring ProfilesFolder(const DockFolder& dock) {
    const std::wstring profiles = dock.Profiles();
    return profiles.substr(0, profiles.size() - 1);
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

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
    // Where the first generation moves to: the trash in a row of one.
    const std::wstring& AfterFirst() const { return second.empty() ? trash : second; }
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

// Moves every generation on by one and the complete staging folder into
// autobackup-1, by renames, so no saved file is rewritten in place. Each
// generation takes what its predecessor held; one whose predecessor does not
// exist stays as it is. So when autobackup-1 is missing, autobackup-2 stays
// and autobackup-3 receives a copy of it, made before anything moves. In a
// row of one the first generation makes way into the trash. When a step
// fails, the renames done are taken back and every generation stays where
// it was.
bool ShiftGenerations(const Generations& folders, KeepFailures* failures) {
    const bool hasFirst = Exists(folders.first);
    const bool hasSecond = Exists(folders.second);
    if (hasSecond && !hasFirst) {
        CreateFolder(folders.copy);
        SetHidden(folders.copy, true);
        if (!CopyFolderSafely(folders.second, folders.copy)) {
            NoteCopyFailure(failures, KeepFailure::Step::FolderNotCopied, folders.second, folders.copy);
            const CleanUpTries cleanUp;
            RemoveFolderTree(folders.copy);
            return false;
        }
    }

    // A working folder is shown just before it takes a generation's name,
    // and the oldest generation hidden just after it took the trash's: cut
    // off in between, the list still leaves the working folder out by its
    // name, and no generation is ever left hidden.
    RenameJournal journal;
    // The user is told of the generation a failed rename meant to move, never
    // of a working folder of ours, whose name they do not know.
    const auto move = [&](const std::wstring& from, const std::wstring& to, const std::wstring& generation) {
        if (journal.Move(from, to)) return true;
        NoteLastError(failures, KeepFailure::Step::FolderNotRenamed, generation);
        return false;
    };
    bool shifted = true;
    if (hasSecond) {
        if (Exists(folders.third)) {
            shifted = move(folders.third, folders.trash, folders.third);
            if (shifted) SetHidden(folders.trash, true);
        }
        if (!hasFirst) SetHidden(folders.copy, false);
        shifted = shifted && move(hasFirst ? folders.second : folders.copy, folders.third,
                                  hasFirst ? folders.second : folders.third);
    }
    if (hasFirst) {
        shifted = shifted && move(folders.first, folders.AfterFirst(), folders.first);
        if (shifted && folders.second.empty()) SetHidden(folders.trash, true);
    }
    SetHidden(folders.staging, false);
    shifted = shifted && move(folders.staging, folders.first, folders.first);
    if (!shifted) {
        journal.Undo();
        SetHidden(folders.Oldest(), false);
        const CleanUpTries cleanUp;
        if (!folders.copy.empty() && Exists(folders.copy)) RemoveFolderTree(folders.copy);
        return false;
    }
    if (Exists(folders.trash)) RemoveFolderTree(folders.trash);
    return true;
}
}  // namespace

void ClearRenewalLeftovers(const DockFolder& dock, const GenerationRow& row) {
    CleanUpAfterEarlierRun(Generations(dock, row));
}

bool RenewGenerations(const DockFolder& dock, const GenerationRow& row,
                      const std::function<bool(const std::wstring& folder)>& fill, KeepFailures* failures) {
    const Generations folders(dock, row);
    CleanUpAfterEarlierRun(folders);
    // The new generation is written beside the others, hidden, and takes
    // its place only once all its files are complete: a failed copy (disk
    // full, a locked live file) then costs no generation.
    // The staging folder is ours and hidden: the user hears of the folder
    // it could not be made in.
    MakeFolder(folders.staging, failures, KeepFailure::Step::NothingWritten, ProfilesFolder(dock));
    SetHidden(folders.staging, true);
    bool renewed = false;
    if (fill(folders.staging + L'\\')) {
        // What the user keeps in the newest generation besides the dock's
        // files (a note, a folder of icons) goes along into the new one,
        // so that the rotation never ages it out.
        const bool othersCopied =
            !Exists(folders.first) || CopyFolderSafely(folders.first, folders.staging, IsDockFileOrCopy);
        if (!othersCopied)
            NoteCopyFailure(failures, KeepFailure::Step::FolderNotCopied, folders.first, folders.staging);
        renewed = othersCopied && ShiftGenerations(folders, failures);
    }
    if (Exists(folders.staging)) {
        const CleanUpTries cleanUp;
        RemoveFolderTree(folders.staging);
    }
    return renewed;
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
            &result.failures);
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
    control.StartDock();
    StepEnded("dock started");
    for (std::wstring_view generation : kAutomaticGenerationNames)
        if (IsFolder(dock.Profile(generation))) result.generations.emplace_back(generation);
    return result;
}
}  // namespace

std::wstring UnkeptBackupText(const std::vector<KeepFailure>& failures, const std::vector<std::wstring>& generations) {
    std::wstring text = L"The automatic backup could not keep Tessarine's configuration:";
    for (const KeepFailure& failure : failures) text += L"\n" + KeepFailureText(failure);
    if (failures.empty()) text += L"\nThe new backup could not be put in place.";
    if (generations.empty()) return text + L"\nThere is no automatic backup yet.";
    text += L"\nThe automatic backups were left as they were: ";
    if (generations.front() == kNewestGeneration)
        return text + Quoted(kNewestGeneration) +
               L" still holds Tessarine's configuration from the last run that worked.";
    for (size_t at = 0; at < generations.size(); ++at) text += (at ? L", " : L"") + Quoted(generations[at]);
    return text + L".";
}

std::wstring AutomaticBackupResult::MessageText() const {
    if (!Incomplete() || runTimeErrorShown) return {};
    return UnkeptBackupText(failures.All(), generations);
}

AutomaticBackupResult RunAutomaticBackup(const DockFolder& dock, DockControl& control, StatusSink& status) {
    // From the dock check to the dock start: the second run of a double
    // click finds the dock that the first one started.
    AutomaticBackupResult result;
    RunInFolderTurn(dock.Program(), status, [&](StatusSink& inTurn) { result = RunInTurn(dock, control, inTurn); });
    return result;
}
