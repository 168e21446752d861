#pragma once
// Where the application object and its windows meet: what the message loop
// and the start-up need of a top-level window of the program, and nothing
// else. Every form is one.
#include <windows.h>

class TopWindow {
public:
    virtual HWND Handle() const noexcept = 0;
    // Makes the window visible, as at the start of the message loop.
    virtual void Show() = 0;
    // A keyboard message for this window or one of its controls, before it is
    // dispatched: true when the window has dealt with it (Tab, the arrow
    // keys, and whatever the window does with Enter and Escape), so that it
    // is not dispatched.
    virtual bool TranslateKey(MSG& message) = 0;

protected:
    ~TopWindow() = default;
};
