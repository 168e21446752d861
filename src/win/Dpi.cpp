/*
 * Answers DPI and size questions through a replaceable table of function pointers, taking the
 * classic route where a newer entry is null.
 */
#include "win/Dpi.h"

#include "common/SystemLibrary.h"
#include "common/UniqueHandle.h"

namespace {
UINT ScreenDpi() {
    const WindowDC screen(nullptr);
    const int dpi = screen.get() ? ::GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
    // Never zero, because SystemMetricForDpi divides by this value.
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}
}  // namespace

const DpiFunctions& SystemDpiFunctions() {
    static const DpiFunctions functions = [] {
        const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
        return DpiFunctions{
            SystemFunction<UINT(WINAPI*)(HWND)>(user32, "GetDpiForWindow"),
            SystemFunction<int(WINAPI*)(int, UINT)>(user32, "GetSystemMetricsForDpi"),
            &::GetSystemMetrics,
            &ScreenDpi,
        };
    }();
    return functions;
}

UINT WindowDpi(HWND window, const DpiFunctions& functions) {
    const UINT dpi = functions.dpiForWindow ? functions.dpiForWindow(window) : functions.systemDpi();
    // GetDpiForWindow gives 0 for an invalid window handle.
    return dpi ? dpi : 96;
}

int SystemMetricForDpi(int index, UINT dpi, const DpiFunctions& functions) {
    if (functions.systemMetricsForDpi) return functions.systemMetricsForDpi(index, dpi);
    // MulDiv rounds to the nearest pixel: a metric of 32 at system DPI 96, asked for at 144, gives
    // 32 * 144 / 96 = 48.
    return ::MulDiv(functions.systemMetrics(index), static_cast<int>(dpi), static_cast<int>(functions.systemDpi()));
}
