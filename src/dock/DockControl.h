#pragma once
// What the profile operations need to know of the dock and do with it. The
// program asks the running processes and the shell (SystemDock); tests use a
// stand-in with plain values.
class DockControl {
public:
    virtual ~DockControl() = default;
    // Whether the dock's executable runs now.
    virtual bool IsDockRunning() = 0;
    // Starts the dock from the program folder; does not wait and reports nothing.
    virtual void StartDock() = 0;
};
