#pragma once
// One operation at a time on a dock folder, across every run of the program.
// Runs often start at the same instant: a double click on the log-in's
// "/auto" shortcut, a "/restore" shortcut pressed twice, a switch made just
// as the log-in's run starts. Each operation that changes the folder's files
// or starts its dock takes the folder's turn first; a run that finds the turn
// taken waits for it and then goes on with the state it finds.
//
// The turn is a file of ours in the folder the program writes
// (DockFolder::Written), "~profile-turn.lock", held open without sharing and
// deleted by Windows when its last handle closes. Whoever can take that file
// first is someone who may write the dock's files anyway: a process of a
// lower integrity level or of another user cannot make a file in the user's
// per-user copy or in a folder that only the user may write; a name in the
// session's object namespace, by contrast, anyone in the session may take
// first. (A private namespace bound to the user's SID would close that too,
// but Wine, which the program is tested under, has none.) A run that holds
// the file and a process of the user's that holds it all the same both make
// the next run wait, and say so when the wait is over. An elevated run and a
// normal run of the same user open the same file; a run that was killed
// while it held the turn leaves it to the next one, since Windows closes the
// handles of a process that ends and takes the file away with the last.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/UniqueHandle.h"
#include "profiles/DockFolder.h"
#include "profiles/StatusSink.h"

// How long a run waits for its turn: longer than the longest operation, a
// switch that gives the dock 10 seconds to close, then copies the files,
// waiting up to kHeldFileWaitMs (HeldFileWaits.h) for files that other programs
// hold, and starts the dock. A message box of the shell that stays up inside an
// operation (a delete's error, a dock that cannot be started) keeps the turn
// no longer than this from the other runs' point of view: they give up.
inline constexpr DWORD kFolderTurnWaitMs = 30000;

inline constexpr std::wstring_view kFolderTurnFileName = L"~profile-turn.lock";

// The file whose holder has the folder's turn: kFolderTurnFileName in the
// folder the program writes, so that every spelling of one folder is one
// file and two dock folders never wait for each other.
std::wstring FolderTurnFile(const DockFolder& dock);

// Why a run did not have the folder's turn.
struct NoTurn {
    // Another run held the turn for the whole wait (or something else held
    // its file open all that time); otherwise the turn's file could not be
    // made or opened at all, which no waiting mends.
    bool keptByAnother = false;
    DWORD error = ERROR_SUCCESS;  // the Windows error of the last try
    std::wstring file;            // the turn's file

    bool operator==(const NoTurn&) const = default;
};

// The folder's turn, taken for as long as the object lives.
class FolderTurn {
public:
    // Waits up to waitMs for the turn. A turn that cannot be had at all (the
    // file cannot be made: a folder of its name, a folder the user may not
    // write) is no turn: a run that went on without it would work beside
    // another, and the two would start a dock each.
    explicit FolderTurn(const DockFolder& dock, DWORD waitMs = kFolderTurnWaitMs);
    explicit FolderTurn(const std::wstring& programFolder, DWORD waitMs = kFolderTurnWaitMs);
    // The same for the dock folder's work: once the turn is had, the changes
    // an earlier run left half done (a cut, a refused undo, a run killed
    // while it held the turn) are settled first (SettleChanges), telling
    // status what they had to do of note.
    FolderTurn(const DockFolder& dock, StatusSink& status, DWORD waitMs = kFolderTurnWaitMs);
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;
    ~FolderTurn() = default;

    // Whether this run may work on the folder.
    explicit operator bool() const noexcept { return !noTurn_; }
    // Why not, when it may not.
    const std::optional<NoTurn>& Refused() const noexcept { return noTurn_; }
    // Ends the turn before the object ends, so that what comes after (a
    // message box) holds up no other run.
    void Release() noexcept { file_.reset(); }

private:
    UniqueFileHandle file_;
    std::optional<NoTurn> noTurn_;
};

// Why there was no turn, in words for the user, to follow "because": that
// another run was busy with the dock's files, or that the program could not
// make sure no other run was, with the file and Windows' reason.
std::wstring NoTurnReason(const NoTurn& noTurn);

// Tells the user that the operation did not run for want of the turn: a red
// line and the message box.
void ReportNoTurn(StatusSink& status, const NoTurn& noTurn);

// Runs operation in the folder's turn. Its status lines go on to status at
// once; its message boxes are shown only when the turn is over, so that no
// other run waits for the user to read them. When the turn does not come,
// nothing runs and why is given back, untold. waitMs as for FolderTurn.
std::optional<NoTurn> TryInFolderTurn(const DockFolder& dock, StatusSink& status,
                                      const std::function<void(StatusSink&)>& operation,
                                      DWORD waitMs = kFolderTurnWaitMs);

// The same, telling why when the turn does not come (ReportNoTurn). True
// when it ran.
bool RunInFolderTurn(const DockFolder& dock, StatusSink& status, const std::function<void(StatusSink&)>& operation,
                     DWORD waitMs = kFolderTurnWaitMs);

// The same for an operation the user started in the window, who waits for
// it: its own message boxes (a run-time error, the shell's) may come up
// inside the turn, where the order of box and line is the operation's.
void InFolderTurn(const DockFolder& dock, StatusSink& status, const std::function<void()>& operation);
