/*
 * Repeats a refused file call with growing pauses until it works, fails with an error that waiting
 * cannot mend, or runs out of time. The time belongs to the outermost operation of the thread,
 * found through a thread-local pointer, so that calls far below it share one deadline without
 * being handed it. While a clean-up object lives, a counter in that operation turns its calls to a
 * second budget.
 */
#include "profiles/HeldFileWaits.h"

#include <algorithm>
#include <optional>

#include "common/WaitCursor.h"

namespace {
// The first pause is short: most holders let go within milliseconds.
constexpr DWORD kFirstPauseMs = 2;
constexpr DWORD kLongestPauseMs = 250;
}  // namespace

thread_local HeldFileWaits* HeldFileWaits::outermost_ = nullptr;

bool MayBeHeldByAnother(DWORD error) {
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED:
    case ERROR_DIR_NOT_EMPTY:
        return true;
    default:
        return false;
    }
}

WaitClock WaitClock::System() { return {::GetTickCount64, ::Sleep}; }

DWORD WaitBudget::LeftMs(ULONGLONG startMs, ULONGLONG nowMs) noexcept {
    // Only the first call fixes the end, and startMs is ignored from then on: a second held file
    // gets what is left, not a fresh length.
    if (!endMs_) endMs_ = startMs + lengthMs_;
    return *endMs_ > nowMs ? static_cast<DWORD>(*endMs_ - nowMs) : 0;
}

HeldFileWaits::HeldFileWaits(DWORD waitMs) : joined_(outermost_), deadline_(waitMs) {
    if (!joined_) outermost_ = this;
}

HeldFileWaits::~HeldFileWaits() {
    if (!joined_) outermost_ = nullptr;
}

CleanUpTries::CleanUpTries() noexcept : operation_(HeldFileWaits::Running()) {
    if (operation_) ++operation_->cleaningUp_;
}

CleanUpTries::~CleanUpTries() {
    if (operation_) --operation_->cleaningUp_;
}

bool TryWhileHeld(const std::function<bool()>& call, const std::function<bool(DWORD)>& final,
                  const WaitClock& clock) {
    // The bound counts from the start of the first refused call, so that
    // the time of the calls is in it too.
    const ULONGLONG firstTryMs = clock.now();
    if (call()) return true;
    DWORD error = ::GetLastError();
    auto mayWork = [&] { return MayBeHeldByAnother(error) && !(final && final(error)); };
    HeldFileWaits* operation = HeldFileWaits::Running();
    WaitBudget ownBudget(kCleanUpWaitMs);
    const bool onDeadline = operation && operation->cleaningUp_ == 0;
    WaitBudget& budget = !operation ? ownBudget : onDeadline ? operation->deadline_ : operation->cleanUp_;
    bool worked = false;
    {
        // In a block of its own, so that the cursor is gone before SetLastError below and cannot
        // disturb the error left there.
        std::optional<WaitCursor> hourglass;
        for (DWORD pause = kFirstPauseMs; mayWork(); pause = std::min(pause * 2, kLongestPauseMs)) {
            const DWORD leftMs = budget.LeftMs(firstTryMs, clock.now());
            if (leftMs == 0) {
                if (onDeadline) operation->stayedHeld_ = true;
                break;
            }
            if (!hourglass) hourglass.emplace();
            // With 250 ms and calls that take no time, the pauses are 2, 4, 8, 16, 32, 64 and then
            // 124 instead of 128, so the last try falls on the end of the budget.
            clock.pause(std::min(pause, leftMs));
            if ((worked = call())) break;
            error = ::GetLastError();
        }
    }
    if (!worked) ::SetLastError(error);
    return worked;
}
