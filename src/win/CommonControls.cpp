#include "win/CommonControls.h"

#include "common/SystemLibrary.h"

namespace {
struct Library {
    decltype(&::SetWindowSubclass) setWindowSubclass = nullptr;
    decltype(&::DefSubclassProc) defSubclassProc = nullptr;
    HRESULT(WINAPI* loadIconWithScaleDown)(HINSTANCE, PCWSTR, int, int, HICON*) = nullptr;

    Library() {
        // By its name alone: the manifest redirects it to version 6 in
        // Windows' side-by-side store, whatever the search.
        const HMODULE module = ::LoadLibraryW(L"comctl32.dll");
        using InitControls = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
        if (const auto initialize = SystemFunction<InitControls>(module, "InitCommonControlsEx")) {
            const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
            initialize(&controls);
        }
        setWindowSubclass = SystemFunction<decltype(setWindowSubclass)>(module, "SetWindowSubclass");
        defSubclassProc = SystemFunction<decltype(defSubclassProc)>(module, "DefSubclassProc");
        loadIconWithScaleDown = SystemFunction<decltype(loadIconWithScaleDown)>(module, "LoadIconWithScaleDown");
    }
};

const Library& CommonControlsLibrary() {
    static const Library library;
    return library;
}
}  // namespace

void LoadCommonControls() { CommonControlsLibrary(); }

void Subclass(HWND control, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
    if (const auto subclass = CommonControlsLibrary().setWindowSubclass) subclass(control, procedure, id, data);
}

LRESULT DefaultSubclassProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only ever called from a subclass procedure, which exists only when the
    // library was loaded.
    return CommonControlsLibrary().defSubclassProc(control, message, wParam, lParam);
}

HICON LoadIconScaledDown(HINSTANCE module, int iconId, int edge) {
    HICON icon = nullptr;
    // Windows Vista and later; without it, the system's own scaling.
    if (const auto load = CommonControlsLibrary().loadIconWithScaleDown;
        load && SUCCEEDED(load(module, MAKEINTRESOURCEW(iconId), edge, edge, &icon)))
        return icon;
    return static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(iconId), IMAGE_ICON, edge, edge, 0));
}
