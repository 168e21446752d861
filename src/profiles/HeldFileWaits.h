#pragma once
// The rule for waiting on files that other programs hold. A virus scanner,
// the search indexer, a sync client or a backup tool opens a file the moment
// it is written or renamed; while one holds it, for a moment up to a second
// or two, Windows refuses to replace, rename or delete it, to rename the
// folder it lies in, and to open it for reading while it is being written.
// Such a call is tried again after short pauses that grow, for as long as
// the running operation may still wait, measured on the clock with the time
// of the calls themselves; a call that no waiting can mend fails at once,
// and a call that works at its first try pauses for nothing.
#include <windows.h>

#include <functional>
#include <optional>

// How long one operation waits, in all, for files that other programs hold,
// from its first refused call: a file held for two seconds never fails it,
// and a window running it answers again before Windows greys it as not
// responding (five seconds).
inline constexpr DWORD kHeldFileWaitMs = 4000;
// What an operation still does after a step failed (takes a rename back,
// removes a temporary copy) shares this much for the whole operation, apart
// from its own time, which may be spent by then. A call made outside every
// operation, such as the start's clearing of old copies, has this much of
// its own. What stays held keeps a name of ours and is cleared next time.
inline constexpr DWORD kCleanUpWaitMs = 250;

// Whether a call that failed with error may work a moment later: another
// program holds the file, or a file in the folder (a sharing or lock
// violation, access denied, or a folder not yet empty while a delete in it is
// pending). Access denied is also what a read-only destination and a folder
// without rights give; the caller tells those apart where it can.
bool MayBeHeldByAnother(DWORD error);

// The clock the waits are measured on and the pause between two tries: the
// system's (a monotonic clock that Windows 7 has, and Sleep), or a test's,
// which counts its pauses instead of sleeping them.
struct WaitClock {
    std::function<ULONGLONG()> now;
    std::function<void(DWORD ms)> pause;
    static WaitClock System();
};

// A length of time on the clock that starts at its first use.
class WaitBudget {
public:
    explicit WaitBudget(DWORD lengthMs) noexcept : lengthMs_(lengthMs) {}
    // What is left of it at nowMs; it starts at startMs if it has not yet.
    DWORD LeftMs(ULONGLONG startMs, ULONGLONG nowMs) noexcept;

private:
    DWORD lengthMs_;
    std::optional<ULONGLONG> endMs_;
};

// The waits of one operation (a backup, a restore, a switch with its keep,
// an automatic run, a delete), on its stack: one deadline, kHeldFileWaitMs
// from its first refused call, one clean-up budget, and what its calls met.
// The calls of the disk below it reach it through Running().
// Nesting: the outermost operation of a thread owns all of this. One made
// while another runs (the switch's restore inside the switch) joins it: its
// calls share the outer deadline and budget, and what it reports is the
// outer one's record.
class HeldFileWaits {
public:
    HeldFileWaits() : HeldFileWaits(kHeldFileWaitMs) {}
    ~HeldFileWaits();
    HeldFileWaits(const HeldFileWaits&) = delete;
    HeldFileWaits& operator=(const HeldFileWaits&) = delete;

    // Whether a call of the operation gave up because a file stayed held
    // (or refused) until the deadline.
    bool FileStayedHeld() const noexcept { return Owner().stayedHeld_; }
    // Whether Windows refused the operation a new file of ours: nobody can
    // hold a file that does not exist yet, so the folder may not be written
    // (controlled folder access refuses exactly this, or the folder's rights).
    bool WritingRefused() const noexcept { return Owner().writingRefused_; }
    void NoteWritingRefused() noexcept { Owner().writingRefused_ = true; }

    // The outermost operation running on this thread; null outside every
    // operation.
    static HeldFileWaits* Running() noexcept { return outermost_; }

protected:
    // An outermost operation with another length than kHeldFileWaitMs (tests
    // that give up quickly). Made inside another, it joins that one like any
    // operation and waitMs counts for nothing.
    explicit HeldFileWaits(DWORD waitMs);

private:
    friend class CleanUpTries;
    friend bool TryWhileHeld(const std::function<bool()>& call, const std::function<bool(DWORD)>& final,
                             const WaitClock& clock);

    HeldFileWaits& Owner() noexcept { return joined_ ? *joined_ : *this; }
    const HeldFileWaits& Owner() const noexcept { return joined_ ? *joined_ : *this; }

    static thread_local HeldFileWaits* outermost_;
    HeldFileWaits* joined_;  // the outer operation, or null for the outermost
    WaitBudget deadline_;
    WaitBudget cleanUp_{kCleanUpWaitMs};
    int cleaningUp_ = 0;
    bool stayedHeld_ = false;
    bool writingRefused_ = false;
};

// Calls made while it lives are the clean-up of a step that failed: they
// use the operation's clean-up budget, whatever is left of its deadline.
class CleanUpTries {
public:
    CleanUpTries() noexcept;
    ~CleanUpTries();
    CleanUpTries(const CleanUpTries&) = delete;
    CleanUpTries& operator=(const CleanUpTries&) = delete;

private:
    HeldFileWaits* operation_;
};

// Runs call until it works, until it fails with an error that no waiting
// mends (or one that final says no waiting mends), or until its time is
// spent: the running operation's deadline, or its clean-up budget inside
// CleanUpTries, or outside every operation kCleanUpWaitMs of its own. call
// says whether it worked and leaves its error for GetLastError, where the
// last try's error is left too.
bool TryWhileHeld(const std::function<bool()>& call, const std::function<bool(DWORD)>& final,
                  const WaitClock& clock);
