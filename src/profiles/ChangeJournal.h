#pragma once
// One way to change several folders of the "profiles" folders at once: a
// profile renamed in both "profiles" folders, the automatic generations moved
// on, the live files kept in "before-switch", a profile deleted. Before its
// first step a change is written down in a record of ours beside the dock's
// files (whole, by a temporary file and one rename), naming every folder
// move it makes; the moves run; the record goes once the folders agree. A
// record that a cut or a refused undo leaves is found by whoever next takes
// the dock folder's turn (FolderLock.h) and settled there, before anything
// else, by the change's own rule: so a profile always ends whole under one
// listed name, and a folder of the user's never stays under a name of ours.
//
// What a step did is read off the disk, never remembered: a move is done
// when its target is there and its source is not, not done the other way
// round, and a conflict when both are there (another folder took a name in
// the meantime), which is never taken as done: the folder under a name of
// ours comes back under a free listed name of the same stem, and the user is
// told.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/DockFolder.h"
#include "profiles/StatusSink.h"

// The records' names, in the folder the program writes (DockFolder::Written):
// this and a tag. A turn looks for them with one search.
inline constexpr std::wstring_view kChangeRecordPrefix = L"~profile-change.";
// The record of the rename of earlier versions, settled as a change too.
inline constexpr std::wstring_view kRenameRecordName = L"~profile-rename";

// How a change left half done is settled.
enum class ChangeKind {
    // Folders renamed: done when every move is done, otherwise every move
    // done is taken back, newest first.
    Moves,
    // A profile deleted: each folder holding it moves aside under a name of
    // ours, then each goes to the Recycle Bin under its own name (or, where
    // the drive keeps none, for good). Taken back while none has gone;
    // finished once one has.
    Delete,
};

// A folder directly under a "profiles" folder (profiles ends in a separator).
struct JournalFolder {
    std::wstring profiles;
    std::wstring name;
    std::wstring Path() const { return profiles + name; }
    bool operator==(const JournalFolder&) const = default;
};

// One rename of a folder within a "profiles" folder.
struct JournalMove {
    std::wstring profiles;
    std::wstring from;
    std::wstring to;
    bool operator==(const JournalMove&) const = default;
};

struct Change {
    ChangeKind kind = ChangeKind::Moves;
    std::vector<JournalMove> moves;  // in the order they run
    // Folders of ours that go once every move is done (the generation that
    // dropped out of the row) or once every move is taken back (a new
    // generation that did not take its place, a copy made for the moves).
    std::vector<JournalFolder> removedWhenDone;
    std::vector<JournalFolder> removedWhenUndone;
    bool operator==(const Change&) const = default;
};

// How a change ended up.
enum class ChangeOutcome {
    Done,     // every move done; the record is gone
    Undone,   // every move taken back (or none made); the record is gone
    Pending,  // something was refused: the record stays for the next turn
};

// What stopped a change, for a caller that tells it in a box of its own:
// the record that could not be written (in folder), or the move Windows
// refused; with the error read right after the call.
struct ChangeRefusal {
    enum class What { RecordNotWritten, MoveRefused } what;
    std::wstring folder;
    JournalMove move;
    unsigned long error;
};
using RefusalSeen = std::function<void(const ChangeRefusal& refusal)>;

// Writes change down, then calls prepare (which fills the folders the moves
// take from; false stops before the first move), runs the moves in order
// until one is refused, and settles the change as a later turn would. A
// record that cannot be written stops it before anything is done (Undone,
// with prepare not called, and a red line). The red lines of what could not
// be put right, and the notices of folders brought back under another name,
// go to status; what stopped it goes to refused as well.
// The caller has the dock folder's turn.
ChangeOutcome RunChange(const DockFolder& dock, const Change& change, StatusSink& status,
                        const std::function<bool()>& prepare = {}, const RefusalSeen& refused = {});

// Settles every record a cut or a refused undo left, oldest first, each by
// its rule, telling status what it had to do of note (a folder brought back
// under another name, a change that is still refused). True when no record
// is left. The caller has the dock folder's turn; with no record this costs
// one search of the folder.
bool SettleChanges(const DockFolder& dock, StatusSink& status);

// Whether a record is waiting to be settled: a change of several steps must
// not begin on folders that an unsettled one still names.
bool AnyChangePending(const DockFolder& dock);

// The record's text for change, and the change a record's text names
// (nothing when it is no record of ours or names anything but folders
// directly under one of dock's "profiles" folders).
std::string ChangeRecordText(const Change& change);
std::optional<Change> ChangeOfRecord(const DockFolder& dock, const std::string& text);
