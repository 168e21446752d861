#pragma once
// One operation at a time on a dock folder, across every run of the program.
// Runs often start at the same instant: a double click on the log-in's
// "/auto" shortcut, a "/restore" shortcut pressed twice, a switch made just
// as the log-in's run starts. Each operation that changes the folder's files
// or starts its dock takes the folder's turn first; a run that finds the turn
// taken waits for it and then goes on with the state it finds.
//
// The turn is a named mutex in the user's session, named after the program
// folder; an elevated run and a normal run of the same user share it. A run
// that was killed while it held the turn leaves it to the next one.
#include <windows.h>

#include <functional>
#include <string>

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

// The name of the folder's lock: "Local\" and a hash of the folder's full
// long path without regard to case, so that every spelling of one folder
// (a short name, another case, a trailing separator, "\\?\") gives one
// name, and two dock folders never wait for each other.
std::wstring FolderLockName(const std::wstring& programFolder);

// The folder's turn, taken for as long as the object lives.
class FolderTurn {
public:
    // Waits up to waitMs for the turn. Where the lock cannot be made at all
    // the run goes on as if it had the turn: refusing every operation would
    // leave the user with no program.
    explicit FolderTurn(const std::wstring& programFolder, DWORD waitMs = kFolderTurnWaitMs);
    // The same for the dock folder's work: once the turn is had, the changes
    // an earlier run left half done (a cut, a refused undo, a run killed
    // while it held the turn) are settled first (SettleChanges), telling
    // status what they had to do of note.
    FolderTurn(const DockFolder& dock, StatusSink& status, DWORD waitMs = kFolderTurnWaitMs);
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;
    ~FolderTurn() { Release(); }

    // Whether this run may work on the folder; false when another run kept
    // it for the whole wait.
    explicit operator bool() const noexcept { return mayWork_; }
    // Ends the turn before the object ends, so that what comes after (a
    // message box) holds up no other run.
    void Release() noexcept;

private:
    UniqueHandle mutex_;
    bool held_ = false;
    bool mayWork_ = false;
};

// Tells the user that another run kept the folder for the whole wait: a red
// line and the message box.
void ReportFolderBusy(StatusSink& status);

// Runs operation in the folder's turn. Its status lines go on to status at
// once; its message boxes are shown only when the turn is over, so that no
// other run waits for the user to read them. When the turn does not come,
// nothing runs and the busy message is given instead. True when it ran.
bool RunInFolderTurn(const DockFolder& dock, StatusSink& status, const std::function<void(StatusSink&)>& operation);

// The same for an operation the user started in the window, who waits for
// it: its own message boxes (a run-time error, the shell's) may come up
// inside the turn, where the order of box and line is the operation's.
void InFolderTurn(const DockFolder& dock, StatusSink& status, const std::function<void()>& operation);
