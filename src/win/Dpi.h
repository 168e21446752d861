#pragma once
// The DPI of a window and the system's sizes at a DPI. Windows 10 (1607)
// answers both per window; older systems do not have those functions, so
// they are looked up once at run time, and without them the classic answers
// serve: the system DPI from the screen's device context, and the system's
// sizes, which are made for that DPI, scaled to the one asked for. On
// Windows 7 and 8 the program is aware of the system DPI only, so the two
// agree; on 8.1 the window's DPI follows WM_DPICHANGED.
#include <windows.h>

// The functions the answers come from; a null pointer is a function the
// system does not have.
struct DpiFunctions {
    UINT(WINAPI* dpiForWindow)(HWND) = nullptr;              // Windows 10 1607
    int(WINAPI* systemMetricsForDpi)(int, UINT) = nullptr;   // Windows 10 1607
    int(WINAPI* systemMetrics)(int) = nullptr;                // every Windows
    UINT (*systemDpi)() = nullptr;                            // the screen's device context
};

// This system's functions, looked up once.
const DpiFunctions& SystemDpiFunctions();

// The DPI the window is shown at; 96 when nothing says otherwise.
UINT WindowDpi(HWND window, const DpiFunctions& functions = SystemDpiFunctions());

// A system size (SM_CXICON, ...) for that DPI.
int SystemMetricForDpi(int index, UINT dpi, const DpiFunctions& functions = SystemDpiFunctions());
