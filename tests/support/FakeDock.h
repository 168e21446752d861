#pragma once
// The dock as plain values, for the tests of the profile operations: ours
// (of the program folder), which closes when asked or not, and one of
// another folder, which is never asked but which the usual detection counts.
// It keeps each call in order and, when it watches a dock folder, what that
// folder held at each start, to show what came before the start.
#include <string>
#include <vector>

#include "dock/DockControl.h"

class TempDockFolder;

// The docks as an operation meets them. The usual detection goes by the
// executable's name and may miss ours (another case of its name); ours may
// fail to start (its executable gone). The defaults: no dock runs, and one
// started runs on and closes when asked.
struct Docks {
    bool oursRunning = false;
    bool oursCloses = true;
    bool otherRunning = false;
    bool detectionSeesOurs = true;
    bool startFails = false;
    bool runsElevated = false;  // ours runs as administrator: it cannot be asked to close
    bool startedRuns = true;    // false: a dock started is gone by the next look
};

// No dock ever runs, and every start works: for the tests of what an
// operation does on disk, which may run it several times on one fake.
constexpr Docks kNeverRunning{.startedRuns = false};

// What a watched dock folder held when the dock was started.
struct FolderAtStart {
    std::vector<std::string> liveTags;      // TempDockFolder::LiveTags
    std::vector<std::wstring> profilesTree;  // TreeListing of "profiles"
};

class FakeDock : public DockControl {
public:
    explicit FakeDock(Docks docks = {}, const TempDockFolder* watched = nullptr) : docks_(docks), watched_(watched) {}

    // For runs that must never close the dock (the automatic run): a request
    // to close fails the test with why, and changes nothing.
    void FailOnClose(std::string why) { unexpectedClose_ = std::move(why); }

    bool IsDockRunning() override;
    ClosedDocks CloseDock() override;
    bool StartDock() override;

    bool OursRunning() const { return docks_.oursRunning; }
    // How often the dock was asked to start, whether it started or not.
    int Starts() const;

    std::vector<std::string> calls;      // "close" and "start", in order
    std::vector<FolderAtStart> atStarts;  // one per start, when a folder is watched

private:
    Docks docks_;
    const TempDockFolder* watched_;
    std::string unexpectedClose_;
};
