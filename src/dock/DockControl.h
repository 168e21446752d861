#pragma once
// What the profile operations need to know of the dock and do with it. The
// program asks the running processes and the shell (SystemDock); tests use a
// stand-in with plain values.
class DockControl {
public:
    virtual ~DockControl() = default;
    // Whether the dock's executable runs now.
    virtual bool IsDockRunning() = 0;
    // Asks every dock started from the program folder to close, the way a
    // person closes it, and waits (10 seconds at most) for them to end. Docks
    // in other folders are not touched, and none is ended by force. True when
    // a dock of the folder ran and has ended.
    virtual bool CloseDock() = 0;
    // Starts the dock from the program folder; does not wait and reports nothing.
    virtual void StartDock() = 0;
};
