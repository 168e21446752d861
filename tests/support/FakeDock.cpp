/*
 * Plays the dock from the flags in docks_: closing and starting change oursRunning, which later
 * calls then see. Each request is recorded before its outcome is decided, so refused closes and
 * failed starts are in calls too.
 */
#include "support/FakeDock.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/TempDockFolder.h"

bool FakeDock::IsDockRunning() { return (docks_.oursRunning && docks_.detectionSeesOurs) || docks_.otherRunning; }

ClosedDocks FakeDock::CloseDock() {
    calls.push_back("close");
    if (!unexpectedClose_.empty()) {
        ADD_FAILURE() << unexpectedClose_;
        return {};
    }
    if (!docks_.oursRunning) return {};
    if (docks_.runsElevated) return {.anyStillRunning = true, .refusedAsElevated = true};
    if (!docks_.oursCloses) return {.anyStillRunning = true};
    docks_.oursRunning = false;
    return {.anyEnded = true};
}

bool FakeDock::StartDock() {
    calls.push_back("start");
    if (watched_) atStarts.push_back({watched_->LiveTags(), TreeListing(watched_->Path() + L"profiles")});
    if (docks_.startFails) return false;
    // With startedRuns false the start still reports success, but no dock of ours runs afterwards.
    docks_.oursRunning = docks_.startedRuns;
    return true;
}

int FakeDock::Starts() const { return static_cast<int>(std::count(calls.begin(), calls.end(), "start")); }
