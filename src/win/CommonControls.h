#pragma once
// The common controls in their themed version 6, which the manifest names.
// They are loaded when a window is first shown, not at start: a run that
// shows no window (the automatic run) never needs them, and loading them is
// a good part of a start.
#include <windows.h>
#include <commctrl.h>

// Loads the common controls and registers their classes, once.
void LoadCommonControls();

// A subclass procedure on a control, of the common controls' kind; data is
// handed to it with every message. Subclassing again with the same
// procedure and id changes the data.
void Subclass(HWND control, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data = 0);
// The next procedure of a subclassed control.
LRESULT DefaultSubclassProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

// The program's icon of this module at edge pixels: the nearest larger
// image of the icon scaled down, so that no size is blurred up.
HICON LoadIconScaledDown(HINSTANCE module, int iconId, int edge);
