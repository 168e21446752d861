#include "win/Dpi.h"

#include "common/UniqueHandle.h"

namespace {
UINT ScreenDpi() {
    const WindowDC screen(nullptr);
    const int dpi = screen.get() ? ::GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

template <typename Function>
Function LookUp(const wchar_t* module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(module), name)));
}
}  // namespace

const DpiFunctions& SystemDpiFunctions() {
    static const DpiFunctions functions{
        LookUp<UINT(WINAPI*)(HWND)>(L"user32.dll", "GetDpiForWindow"),
        LookUp<int(WINAPI*)(int, UINT)>(L"user32.dll", "GetSystemMetricsForDpi"),
        &::GetSystemMetrics,
        &ScreenDpi,
    };
    return functions;
}

UINT WindowDpi(HWND window, const DpiFunctions& functions) {
    const UINT dpi = functions.dpiForWindow ? functions.dpiForWindow(window) : functions.systemDpi();
    return dpi ? dpi : 96;
}

int SystemMetricForDpi(int index, UINT dpi, const DpiFunctions& functions) {
    if (functions.systemMetricsForDpi) return functions.systemMetricsForDpi(index, dpi);
    return ::MulDiv(functions.systemMetrics(index), static_cast<int>(dpi), static_cast<int>(functions.systemDpi()));
}
