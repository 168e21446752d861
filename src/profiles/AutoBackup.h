#pragma once
// The automatic backup run behind "/auto": refuses while the dock runs,
// moves the automatic generations on by one, writes "autobackup-1" from the
// live files and starts the dock. The renewal of a row of generations that
// it is built on serves the switch too, which keeps the live files in a row
// of one.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dock/DockControl.h"
#include "profiles/ChangeJournal.h"
#include "profiles/DockFolder.h"
#include "profiles/FolderLock.h"
#include "profiles/KeepFailure.h"
#include "profiles/StatusSink.h"

// The exit code of an automatic run that could not keep the dock's files
// whole: the next after those of "/restore" (SwitchResult), so that a script
// tells them apart.
inline constexpr int kBackupIncompleteExitCode = 10;
// The exit code of a run whose backup was kept but whose dock could not be
// started: the switch's for the same.
inline constexpr int kDockNotStartedExitCode = 9;
// The exit code of an automatic run that could not have the folder's turn
// (FolderLock.h): it backed up nothing, and started the dock all the same
// when none ran, since at log-in the user's dock comes through this run.
inline constexpr int kNoTurnExitCode = 11;

// One automatic generation as a run leaves it: when it was written, as the
// list shows it, or missing; or that it could not be looked at.
struct GenerationNow {
    std::wstring name;
    bool present = false;
    FILETIME written{};
    bool seen = true;
};

// Each of autobackup-1 to autobackup-3 as the list finds it now.
std::vector<GenerationNow> GenerationsNow(const DockFolder& dock);

// How an automatic run went, for the window code to tell once the dock has
// started and the folder's turn is over.
struct AutomaticBackupResult {
    // Whether the run tried to back up: not when the dock ran (which it has
    // said in its box), nor without the folder's turn.
    bool tried = false;
    // Why the run had no turn, when it had none.
    std::optional<NoTurn> noTurn;
    // Without the turn: the dock ran already, so none was started.
    bool dockRanAlready = false;
    bool kept = false;  // the new autobackup-1 is in place
    // The shell started the dock; it shows no box of its own when it cannot,
    // so the run's box says so.
    bool dockStarted = true;
    // The run-time error box has told of the failure already.
    bool runTimeErrorShown = false;
    // The automatic generations after the run, newest first.
    std::vector<GenerationNow> generations;
    // Part of the renewal waits for the next turn to be finished or taken
    // back (a step and its undo were refused).
    bool changePending = false;
    KeepFailures failures;

    bool Incomplete() const noexcept { return tried && !kept; }
    int ExitCode() const noexcept {
        return noTurn         ? kNoTurnExitCode
               : Incomplete() ? kBackupIncompleteExitCode
               : tried && !dockStarted ? kDockNotStartedExitCode
                                       : 0;
    }
    // The message box to show after the run; empty when none is due.
    std::wstring MessageText() const;
};

// The box of an automatic run that could not keep the dock's files: what
// failed and why, a line each, and what the automatic profiles hold now, as
// the disk has them after the run: which backup each holds, which is
// missing, and whether part of the renewal waits for the next run.
std::wstring UnkeptBackupText(const std::vector<KeepFailure>& failures, const std::vector<GenerationNow>& generations,
                              bool changePending, LCID locale = LOCALE_USER_DEFAULT);

// Runs in the dock folder's turn (FolderLock.h), from the dock check to the
// dock start; its message boxes come after it. The box of a backup that
// could not be kept whole is the caller's to show, after that. Without the
// turn it backs up nothing and starts the dock unless one runs; the box that
// says so is the caller's too.
AutomaticBackupResult RunAutomaticBackup(const DockFolder& dock, DockControl& control, StatusSink& status);

// A row of profiles that the program writes itself, newest first, and the
// hidden working folders that renew it, all names of ours
// (IsWorkingFolderName): the automatic run's three generations, or a row of
// one, whose second and third are empty and which needs no copy folder.
struct GenerationRow {
    std::wstring_view first, second, third;
    std::wstring_view staging, trash, copy;
};

// Clears what a renewal of row that was cut off left behind, so that no
// generation is lost or left hidden and no working folder stays.
void ClearRenewalLeftovers(const DockFolder& dock, const GenerationRow& row);

// Writes a new first generation of row: fill copies the live files into the
// hidden staging folder (given with its trailing separator) and says whether
// all it meant to copy arrived; what the user keeps in the first generation
// besides the dock's files goes along; then every generation moves on by
// one, by renames, and the staging folder becomes the first. True when the
// new generation is in place; otherwise every generation is as it was and no
// working folder stays. The profiles folder must exist. What fails besides
// fill's own copies is noted in failures, where the caller gives them, and
// how the change ended in outcome (Pending: the next turn settles it).
bool RenewGenerations(const DockFolder& dock, const GenerationRow& row,
                      const std::function<bool(const std::wstring& folder)>& fill, StatusSink& status,
                      KeepFailures* failures = nullptr, ChangeOutcome* outcome = nullptr);
