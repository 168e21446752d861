#pragma once
// What the profile operations need to know of the dock and do with it. The
// program asks the running processes and the shell (SystemDock); tests use a
// stand-in with plain values.

// What asking the docks of the program folder to close came to.
struct ClosedDocks {
    bool anyEnded = false;        // a dock of the folder ran and has ended
    bool anyStillRunning = false;  // a dock of the folder was asked and has not ended
    // Windows refused every close request to the folder's docks as it refuses
    // messages from a program that is not elevated to one that is: a dock
    // run as administrator cannot be asked by us, and was not waited for.
    bool refusedAsElevated = false;
};

class DockControl {
public:
    virtual ~DockControl() = default;
    // Whether the dock's executable runs now.
    virtual bool IsDockRunning() = 0;
    // Asks every dock started from the program folder to close, the way a
    // person closes it, and waits (10 seconds at most) for them to end. Docks
    // in other folders are not touched, and none is ended by force.
    virtual ClosedDocks CloseDock() = 0;
    // Starts the dock from the program folder and does not wait for it. True
    // when it was started; false when it could not be (its executable gone,
    // the shell refusing), which the caller may tell.
    virtual bool StartDock() = 0;
};
