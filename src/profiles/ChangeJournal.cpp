#include "profiles/ChangeJournal.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "common/FileNames.h"
#include "common/Text.h"
#include "profiles/Disk.h"
#include "profiles/KeepFailure.h"
#include "profiles/ProfileName.h"

namespace {
constexpr std::string_view kRecordHeading = "Tessarine Profile Manager change 1";
constexpr std::size_t kRecordTagDigits = 16;
// A record never grows near this: it names a few folders.
constexpr std::size_t kLargestRecord = 64 * 1024;

// ---- The record's text: a heading, the kind, then a line a folder, its
// parts apart by tabs, which no file name holds.

std::wstring Line(std::initializer_list<std::wstring_view> parts) {
    std::wstring line;
    for (std::wstring_view part : parts) line += (line.empty() ? L"" : L"\t") + std::wstring(part);
    return line + L'\n';
}

std::vector<std::wstring> Split(std::wstring_view text, wchar_t separator) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::wstring_view::npos ? end : end - start));
        if (end == std::wstring_view::npos) return parts;
        start = end + 1;
    }
}

// The "profiles" folder of dock that path names, as dock spells it; nothing
// for any other folder.
std::optional<std::wstring> ProfilesOf(const DockFolder& dock, const std::wstring& path) {
    for (const std::wstring& profiles : dock.AllProfiles())
        if (SamePath(profiles, path)) return profiles;
    return std::nullopt;
}

// ---- What is on disk.

enum class MoveState { NotDone, Done, Conflict, Gone, Unknown };

// Whether name needs its own spelling to be told from another name of the
// change: after a change of case only the spelling tells the old name from
// the new.
bool SpellingMatters(const Change& change, const std::wstring& profiles, const std::wstring& name) {
    return std::any_of(change.moves.begin(), change.moves.end(), [&](const JournalMove& move) {
        return move.profiles == profiles && ((SameFileName(move.from, name) && move.from != name) ||
                                             (SameFileName(move.to, name) && move.to != name));
    });
}

Presence PresenceIn(const Change& change, const std::wstring& profiles, const std::wstring& name) {
    const Spelling found = FolderSpellingOnDisk(profiles, name);
    if (found.presence == Presence::Present && SpellingMatters(change, profiles, name) && found.name != name)
        return Presence::Absent;
    return found.presence;
}

MoveState StateOf(const Change& change, const JournalMove& move) {
    const Presence from = PresenceIn(change, move.profiles, move.from);
    const Presence to = PresenceIn(change, move.profiles, move.to);
    if (from == Presence::Unknown || to == Presence::Unknown) return MoveState::Unknown;
    if (from == Presence::Present) return to == Presence::Present ? MoveState::Conflict : MoveState::NotDone;
    return to == Presence::Present ? MoveState::Done : MoveState::Gone;
}

// A path as the user knows it, without the literal form's prefix, and its
// name as the lines show names.
std::wstring Shown(const std::wstring& profiles, std::wstring_view name) {
    std::wstring path = profiles + ShownName(name);
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\")) return path.substr(4);
    return path;
}

// ---- The steps.

// A folder takes a name the list shows only once it is shown, and is hidden
// as soon as it has a name of ours: cut off in between, the list leaves the
// working folder out by its name, and no profile is ever left hidden.
bool MoveFolder(const std::wstring& profiles, const std::wstring& from, const std::wstring& to) {
    const std::wstring source = LiteralPath(profiles + from);
    const std::wstring target = LiteralPath(profiles + to);
    const bool hideAfter = IsWorkingFolderName(to);
    if (!hideAfter) SetHidden(source, false);
    if (!RenameOnDisk(source, target)) return false;
    if (hideAfter) SetHidden(target, true);
    return true;
}

bool RemoveIfThere(const Change& change, const JournalFolder& folder) {
    const Presence presence = PresenceIn(change, folder.profiles, folder.name);
    if (presence == Presence::Absent) return true;
    if (presence == Presence::Unknown) return false;
    RemoveFolderTree(folder.Path());
    return PresenceIn(change, folder.profiles, folder.name) == Presence::Absent;
}

// A name the list shows for a folder that cannot have stem: stem itself when
// no "profiles" folder holds it, else stem-2, stem-3 and so on.
std::optional<std::wstring> FreeNameLike(const DockFolder& dock, const std::wstring& stem) {
    for (int n = 1; n < 1000; ++n) {
        const std::wstring name = n == 1 ? stem : stem + L'-' + std::to_wstring(n);
        if (!IsProfileFolderName(name) || IsWorkingFolderName(name) || IsProgramsOwnProfileName(name)) continue;
        const std::vector<std::wstring> folders = dock.AllProfiles();
        const bool taken = std::any_of(folders.begin(), folders.end(), [&](const std::wstring& profiles) {
            return FolderSpellingOnDisk(profiles, name).presence != Presence::Absent;
        });
        if (!taken) return name;
    }
    return std::nullopt;
}

std::wstring UndoRefusedText(const JournalMove& move) {
    return L"Could not take the rename back! " + Quoted(Shown(move.profiles, move.to)) + L" should be " +
           Quoted(Shown(move.profiles, move.from)) +
           L" again; the program takes it back at its next start or operation.";
}

std::wstring NotRemovedText(const JournalFolder& folder) {
    return L"The folder " + Quoted(Shown(folder.profiles, folder.name)) +
           L" of this program could not be removed; the program removes it at its next start or operation.";
}

// The settling of one change, by its rule, with what it must tell.
class Settling {
public:
    Settling(const DockFolder& dock, const Change& change, StatusSink& status)
        : dock_(dock), change_(change), status_(status) {}

    ChangeOutcome Run() {
        if (change_.kind == ChangeKind::Moves) {
            const std::optional<std::size_t> done = MovesDone();
            if (done) {
                const bool forward = *done == change_.moves.size();
                if ((forward ? Finish() : TakeBackFrom(*done)) && !AnyWorkingFolderLeft())
                    return forward ? ChangeOutcome::Done : ChangeOutcome::Undone;
            }
        } else {
            // A step forward that fails may leave a state that the rule then
            // takes back (a delete whose first folder could not go): a
            // second look settles it.
            for (int pass = 0; pass < 2; ++pass) {
                const std::optional<bool> forward = DeleteGoesForward();
                if (!forward) break;
                if ((*forward ? Finish() : TakeBackEach()) && !AnyWorkingFolderLeft())
                    return *forward ? ChangeOutcome::Done : ChangeOutcome::Undone;
                if (!*forward) break;
            }
        }
        for (const std::wstring& line : pendingLines_) status_.StatusError(line);
        return ChangeOutcome::Pending;
    }

private:
    // How many of the moves are done, in their order. A name may be moved
    // away and then taken again (the generations move on, then the new one
    // takes the first's name), so no move tells it alone: the disk is
    // compared with what it holds after each number of moves, and the
    // closest wins. A folder of ours that should not be there counts most,
    // one missing next (the user removed it), one of the user's that should
    // not be there least (a profile made while a change waited). Nothing
    // when a look was refused: no rule can be applied on a guess.
    std::optional<std::size_t> MovesDone() const {
        using Key = std::pair<std::wstring, std::wstring>;
        std::set<Key> names, present;
        for (const JournalMove& move : change_.moves) names.insert({{move.profiles, move.from}, {move.profiles, move.to}});
        for (const Key& name : names) {
            const Presence presence = PresenceIn(change_, name.first, name.second);
            if (presence == Presence::Unknown) return std::nullopt;
            if (presence == Presence::Present) present.insert(name);
        }
        // Before the first move: every source that no earlier move made.
        std::set<Key> expected, made;
        for (const JournalMove& move : change_.moves) {
            if (!made.contains({move.profiles, move.from})) expected.insert({move.profiles, move.from});
            made.insert({move.profiles, move.to});
        }
        std::size_t best = 0;
        std::tuple<int, int, int> bestScore{INT_MAX, INT_MAX, INT_MAX};
        for (std::size_t done = 0;; ++done) {
            std::tuple<int, int, int> score{0, 0, 0};
            for (const Key& name : names) {
                const bool there = present.contains(name), meant = expected.contains(name);
                if (there && !meant) ++(IsWorkingFolderName(name.second) ? std::get<0>(score) : std::get<2>(score));
                if (!there && meant) ++std::get<1>(score);
            }
            if (score < bestScore) bestScore = score, best = done;
            if (done == change_.moves.size()) break;
            const JournalMove& move = change_.moves[done];
            expected.erase({move.profiles, move.from});
            expected.insert({move.profiles, move.to});
        }
        return best;
    }

    // Takes back the first done moves, newest first. A move whose old name
    // another folder has now is a conflict: the folder under a name of ours
    // comes back under a free listed one. The first undo refused stops it:
    // the next turn goes on from there.
    bool TakeBackFrom(std::size_t done) {
        pendingLines_.clear();
        for (std::size_t at = done; at-- > 0;) {
            const JournalMove& move = change_.moves[at];
            const Presence to = PresenceIn(change_, move.profiles, move.to);
            if (to == Presence::Unknown) return false;
            if (to == Presence::Absent) continue;
            const Presence from = FolderSpellingOnDisk(move.profiles, move.from).presence;
            if (from == Presence::Unknown) return false;
            if (from == Presence::Present) {
                if (!BringBackInConflict(move)) return false;
                continue;
            }
            if (!MoveFolder(move.profiles, move.to, move.from)) {
                pendingLines_.push_back(UndoRefusedText(move));
                return false;
            }
        }
        return RemoveAll(change_.removedWhenUndone);
    }

    bool RemoveAll(const std::vector<JournalFolder>& folders) {
        bool whole = true;
        for (const JournalFolder& folder : folders)
            if (!RemoveIfThere(change_, folder)) {
                whole = false;
                pendingLines_.push_back(NotRemovedText(folder));
            }
        return whole;
    }

    // A delete's folders are one a "profiles" folder, each moved once:
    // each move tells its own state. Nothing when a look was refused.
    std::optional<bool> DeleteGoesForward() const {
        bool allDone = true;
        bool anyGone = false;
        for (const JournalMove& move : change_.moves) {
            switch (StateOf(change_, move)) {
            case MoveState::Unknown: return std::nullopt;
            case MoveState::Done: break;
            case MoveState::Gone: anyGone = true; break;
            case MoveState::NotDone:
            case MoveState::Conflict: allDone = false; break;
            }
        }
        return allDone || anyGone;
    }

    bool TakeBackEach() {
        pendingLines_.clear();
        bool whole = true;
        for (const JournalMove& move : change_.moves) {
            switch (StateOf(change_, move)) {
            case MoveState::Done:
                if (!MoveFolder(move.profiles, move.to, move.from)) {
                    whole = false;
                    pendingLines_.push_back(UndoRefusedText(move));
                }
                break;
            case MoveState::Conflict: whole = BringBackInConflict(move) && whole; break;
            case MoveState::Unknown: whole = false; break;
            case MoveState::NotDone:
            case MoveState::Gone: break;
            }
        }
        return whole;
    }

    // Both names of a move are taken: the folder under a name of ours is
    // the user's (a profile halfway through a change) and comes back under
    // a name the list shows. Two listed folders are both in sight already.
    bool BringBackInConflict(const JournalMove& move) {
        const bool toIsOurs = IsWorkingFolderName(move.to);
        if (!toIsOurs && !IsWorkingFolderName(move.from)) return true;
        const std::wstring& ours = toIsOurs ? move.to : move.from;
        const std::wstring& own = toIsOurs ? move.from : move.to;
        const std::optional<std::wstring> free = FreeNameLike(dock_, own);
        if (!free || !MoveFolder(move.profiles, ours, *free)) {
            pendingLines_.push_back(UndoRefusedText(move));
            return false;
        }
        status_.StatusNotice(L"Another profile " + QuotedName(own) + L" was made while the folder " +
                             Quoted(Shown(move.profiles, ours)) + L" waited to take that name back, so it is the "
                             L"profile " + QuotedName(*free) + L" now.");
        return true;
    }

    bool Finish() {
        pendingLines_.clear();
        bool whole = true;
        if (change_.kind == ChangeKind::Delete)
            for (const JournalMove& move : change_.moves) whole = DeleteForGoodOrRecycle(move) && whole;
        return RemoveAll(change_.removedWhenDone) && whole;
    }

    // One folder of a delete: moved aside (or back under its own name by a
    // cut just before it went) and gone from here.
    bool DeleteForGoodOrRecycle(const JournalMove& move) {
        const MoveState state = StateOf(change_, move);
        if (state == MoveState::Gone) return true;
        if (state == MoveState::Unknown) return false;
        const std::wstring aside = move.profiles + move.to;
        const std::wstring own = move.profiles + move.from;
        bool gone;
        // The shell reaches every folder a backup could have made.
        const bool plainName = IsValidProfileName(dock_, move.from);
        if (!plainName || !HasRecycleBin(move.profiles)) {
            // The shell cannot reach a name like "aux" or "work.", and a
            // drive without a bin loses the folder either way: removed by
            // the literal paths, which leave nothing half in sight.
            gone = RemoveFolderTree(state == MoveState::NotDone ? own : aside);
            if (gone) forGood_ = plainName ? ForGood::NoRecycleBin : ForGood::NameTheBinCannotTake;
        } else if (state == MoveState::Conflict) {
            gone = RecycleFolder(aside);
        } else {
            // Explorer's Restore puts a folder back where it was and under
            // the name it had: the profile's own, in its own folder.
            gone = (state == MoveState::NotDone || MoveFolder(move.profiles, move.to, move.from)) &&
                   RecycleFolder(own);
            // Out of sight again while it waits for the next try, unless
            // nothing has gone yet and the delete is taken back.
            if (!gone && AnyOtherGone(move)) MoveFolder(move.profiles, move.from, move.to);
        }
        if (!gone)
            pendingLines_.push_back(L"The profile " + QuotedName(move.from) + L" could not be deleted from " +
                                    Quoted(Shown(move.profiles, L"")) +
                                    L" yet; the program deletes it at its next start or operation.");
        return gone;
    }

    bool AnyOtherGone(const JournalMove& than) const {
        return std::any_of(change_.moves.begin(), change_.moves.end(), [&](const JournalMove& move) {
            return !(move == than) && StateOf(change_, move) == MoveState::Gone;
        });
    }

    bool AnyWorkingFolderLeft() const {
        auto left = [&](const std::wstring& profiles, const std::wstring& name) {
            return IsWorkingFolderName(name) && PresenceIn(change_, profiles, name) != Presence::Absent;
        };
        for (const JournalMove& move : change_.moves)
            if (left(move.profiles, move.from) || left(move.profiles, move.to)) return true;
        for (const auto* folders : {&change_.removedWhenDone, &change_.removedWhenUndone})
            for (const JournalFolder& folder : *folders)
                if (left(folder.profiles, folder.name)) return true;
        return false;
    }

public:
    // Why a delete removed a folder for good rather than to the Recycle Bin.
    enum class ForGood { No, NoRecycleBin, NameTheBinCannotTake };
    ForGood DeletedForGood() const noexcept { return forGood_; }

private:
    const DockFolder& dock_;
    const Change& change_;
    StatusSink& status_;
    std::vector<std::wstring> pendingLines_;
    ForGood forGood_ = ForGood::No;
};

// ---- The records on disk.

std::wstring RecordTag() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    wchar_t tag[kRecordTagDigits + 1];
    std::swprintf(tag, kRecordTagDigits + 1, L"%08lX%08lX", now.dwHighDateTime, now.dwLowDateTime);
    return tag;
}

bool IsRecordName(std::wstring_view name) {
    return name.size() == kChangeRecordPrefix.size() + kRecordTagDigits && name.starts_with(kChangeRecordPrefix) &&
           std::all_of(name.begin() + kChangeRecordPrefix.size(), name.end(),
                       [](wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'); });
}

// The records, oldest first (their tags are the times they were written),
// and the temporary files of ours that a cut left while one was written.
struct RecordsFound {
    std::vector<std::wstring> records;
    std::vector<std::wstring> unfinished;
};

RecordsFound FindRecords(const DockFolder& dock) {
    RecordsFound found;
    ForEachEntry(dock.Written(), [&](const FolderEntry& entry) {
        if (entry.IsFolder()) return true;
        if (IsRecordName(entry.name) || entry.name == kRenameRecordName) {
            found.records.emplace_back(entry.name);
        } else if (entry.name.starts_with(kChangeRecordPrefix) || entry.name.starts_with(kRenameRecordName)) {
            const std::wstring_view recordName = entry.name.substr(0, entry.name.find(L".~"));
            if (IsTemporaryCopyOf(entry.name, recordName)) found.unfinished.emplace_back(entry.name);
        }
        return true;
    });
    std::sort(found.records.begin(), found.records.end());
    return found;
}

// The record of a rename that earlier versions wrote: the old name, the new
// one and the name in between of a change of case, a line each; it is the
// same rename in every "profiles" folder.
std::optional<Change> ChangeOfRenameRecord(const DockFolder& dock, const std::string& text) {
    const std::vector<std::wstring> names = Split(WideFromUtf8(text), L'\n');
    if (names.size() != 3 || !IsProfileFolderName(names[0]) || !IsProfileFolderName(names[1])) return std::nullopt;
    const std::wstring &from = names[0], &to = names[1], &between = names[2];
    if (between.empty() ? SameFileName(from, to) : !IsTemporaryCopyOf(between, to) || !SameFileName(from, to))
        return std::nullopt;
    Change change;
    for (const std::wstring& profiles : dock.AllProfiles()) {
        if (between.empty()) {
            change.moves.push_back({profiles, from, to});
        } else {
            change.moves.push_back({profiles, from, between});
            change.moves.push_back({profiles, between, to});
        }
    }
    return change;
}

bool RemoveRecord(const std::wstring& path) {
    // One that stays is found by the next turn with every folder agreeing,
    // and goes then.
    const CleanUpTries cleanUp;
    return DeleteFileOnDisk(path);
}

ChangeOutcome Settle(const DockFolder& dock, const Change& change, StatusSink& status) {
    Settling settling(dock, change, status);
    const ChangeOutcome outcome = settling.Run();
    // Told once for the whole delete.
    if (settling.DeletedForGood() != Settling::ForGood::No && !change.moves.empty())
        status.StatusNotice(L"The profile " + QuotedName(change.moves.front().from) + L" was deleted for good: " +
                            (settling.DeletedForGood() == Settling::ForGood::NoRecycleBin
                                 ? L"its drive keeps no Recycle Bin."
                                 : L"the Recycle Bin cannot take a folder of that name."));
    return outcome;
}
}  // namespace

std::string ChangeRecordText(const Change& change) {
    std::wstring text = WideFromUtf8(kRecordHeading) + L'\n';
    text += Line({L"kind", change.kind == ChangeKind::Delete ? L"delete" : L"moves"});
    for (const JournalMove& move : change.moves) text += Line({L"move", move.profiles, move.from, move.to});
    for (const JournalFolder& folder : change.removedWhenDone)
        text += Line({L"remove-when-done", folder.profiles, folder.name});
    for (const JournalFolder& folder : change.removedWhenUndone)
        text += Line({L"remove-when-undone", folder.profiles, folder.name});
    return Utf8FromWide(text);
}

std::optional<Change> ChangeOfRecord(const DockFolder& dock, const std::string& text) {
    std::vector<std::wstring> lines = Split(WideFromUtf8(text), L'\n');
    if (lines.size() < 2 || lines.front() != WideFromUtf8(kRecordHeading)) return std::nullopt;
    Change change;
    bool kindRead = false;
    for (std::size_t at = 1; at < lines.size(); ++at) {
        if (lines[at].empty()) continue;
        const std::vector<std::wstring> parts = Split(lines[at], L'\t');
        if (parts[0] == L"kind" && parts.size() == 2 && !kindRead) {
            if (parts[1] != L"moves" && parts[1] != L"delete") return std::nullopt;
            change.kind = parts[1] == L"delete" ? ChangeKind::Delete : ChangeKind::Moves;
            kindRead = true;
            continue;
        }
        // Every folder a record names lies directly in one of the dock's
        // "profiles" folders: a record can never reach anything else.
        const std::optional<std::wstring> profiles = parts.size() > 1 ? ProfilesOf(dock, parts[1]) : std::nullopt;
        if (!profiles) return std::nullopt;
        for (std::size_t name = 2; name < parts.size(); ++name)
            if (!IsProfileFolderName(parts[name])) return std::nullopt;
        if (parts[0] == L"move" && parts.size() == 4) {
            change.moves.push_back({*profiles, parts[2], parts[3]});
        } else if (parts[0] == L"remove-when-done" && parts.size() == 3 && IsWorkingFolderName(parts[2])) {
            change.removedWhenDone.push_back({*profiles, parts[2]});
        } else if (parts[0] == L"remove-when-undone" && parts.size() == 3 && IsWorkingFolderName(parts[2])) {
            change.removedWhenUndone.push_back({*profiles, parts[2]});
        } else {
            return std::nullopt;
        }
    }
    // A delete only ever moves a profile aside under a name of ours.
    if (!kindRead || (change.kind == ChangeKind::Delete &&
                      std::any_of(change.moves.begin(), change.moves.end(),
                                  [](const JournalMove& move) { return !IsWorkingFolderName(move.to); })))
        return std::nullopt;
    return change;
}

ChangeOutcome RunChange(const DockFolder& dock, const Change& change, StatusSink& status,
                        const std::function<bool()>& prepare, const RefusalSeen& refused) {
    // Written whole before the first folder changes: a cut finds the whole
    // record or none, and with none nothing was changed.
    std::wstring record;
    for (int attempt = 0; attempt < 4 && record.empty(); ++attempt) {
        const std::wstring path = dock.Written() + std::wstring(kChangeRecordPrefix) + RecordTag();
        if (WriteBytesInPlace(path, ChangeRecordText(change), ExistingFile::Fail))
            record = path;
        else if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (record.empty()) {
        const DWORD error = ::GetLastError();
        status.StatusError(error == ERROR_ACCESS_DENIED
                               ? WritingRefusedText(dock.Written())
                               : L"Nothing was changed: the program could not write in the folder " +
                                     Quoted(Shown(dock.Written(), L"")) + L": " + WhyRefused(error) + L".");
        if (refused) refused({ChangeRefusal::What::RecordNotWritten, dock.Written(), {}, error});
        return ChangeOutcome::Undone;
    }
    bool refusal = prepare && !prepare();
    for (auto move = change.moves.begin(); !refusal && move != change.moves.end(); ++move) {
        if (MoveFolder(move->profiles, move->from, move->to)) continue;
        const DWORD error = ::GetLastError();
        if (refused) refused({ChangeRefusal::What::MoveRefused, move->profiles, *move, error});
        refusal = true;
    }
    // Taking back what a refusal left is a clean-up, in its short time: what
    // stays held is put right by the next turn.
    std::optional<CleanUpTries> cleanUp;
    if (refusal) cleanUp.emplace();
    const ChangeOutcome outcome = Settle(dock, change, status);
    if (outcome != ChangeOutcome::Pending) RemoveRecord(record);
    return outcome;
}

bool SettleChanges(const DockFolder& dock, StatusSink& status) {
    const RecordsFound found = FindRecords(dock);
    for (const std::wstring& unfinished : found.unfinished) RemoveRecord(dock.Written() + unfinished);
    bool allSettled = true;
    for (const std::wstring& name : found.records) {
        const std::wstring path = dock.Written() + name;
        const std::optional<std::string> text = ReadSmallFile(path, kLargestRecord);
        // A record that cannot be read now stays for a later turn; one that
        // is no record of ours names nothing we may touch and goes.
        if (!text) {
            allSettled = false;
            continue;
        }
        const std::optional<Change> change =
            name == kRenameRecordName ? ChangeOfRenameRecord(dock, *text) : ChangeOfRecord(dock, *text);
        if (change && Settle(dock, *change, status) == ChangeOutcome::Pending) {
            allSettled = false;
            continue;
        }
        allSettled = RemoveRecord(path) && allSettled;
    }
    return allSettled;
}

bool AnyChangePending(const DockFolder& dock) { return !FindRecords(dock).records.empty(); }
