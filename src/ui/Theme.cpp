/*
 * Looks up the visual-style functions at run time and draws button faces through them. One table
 * of pointers, filled on the first call of Library(), serves every ButtonTheme. The constructor
 * opens a theme handle and the destructor closes it; without a handle the drawing methods do
 * nothing, so the caller has to test the object and draw the classic look itself.
 */
#include "ui/Theme.h"

#include "common/SystemLibrary.h"

namespace {
// The few functions of the theme library the program uses; all null when it
// cannot be loaded, and then the classic look is drawn.
struct ThemeLibrary {
    BOOL(WINAPI* isAppThemed)() = nullptr;
    HTHEME(WINAPI* openThemeData)(HWND, LPCWSTR) = nullptr;
    HRESULT(WINAPI* closeThemeData)(HTHEME) = nullptr;
    HRESULT(WINAPI* drawThemeBackground)(HTHEME, HDC, int, int, const RECT*, const RECT*) = nullptr;
    BOOL(WINAPI* isThemeBackgroundPartiallyTransparent)(HTHEME, int, int) = nullptr;
    HRESULT(WINAPI* drawThemeParentBackground)(HWND, HDC, const RECT*) = nullptr;

    ThemeLibrary() {
        const HMODULE library = LoadSystemLibrary(L"uxtheme.dll");
        isAppThemed = SystemFunction<decltype(isAppThemed)>(library, "IsAppThemed");
        openThemeData = SystemFunction<decltype(openThemeData)>(library, "OpenThemeData");
        closeThemeData = SystemFunction<decltype(closeThemeData)>(library, "CloseThemeData");
        drawThemeBackground = SystemFunction<decltype(drawThemeBackground)>(library, "DrawThemeBackground");
        isThemeBackgroundPartiallyTransparent = SystemFunction<decltype(isThemeBackgroundPartiallyTransparent)>(
            library, "IsThemeBackgroundPartiallyTransparent");
        drawThemeParentBackground =
            SystemFunction<decltype(drawThemeParentBackground)>(library, "DrawThemeParentBackground");
    }
    // A single missing function counts as no library at all, which spares callers a test of each
    // pointer.
    bool Complete() const {
        return isAppThemed && openThemeData && closeThemeData && drawThemeBackground &&
               isThemeBackgroundPartiallyTransparent && drawThemeParentBackground;
    }
};

const ThemeLibrary& Library() {
    static const ThemeLibrary library;
    return library;
}
}  // namespace

ButtonTheme::ButtonTheme(HWND control) {
    const ThemeLibrary& library = Library();
    // Complete() has to come first, as isAppThemed may be null. A null result from openThemeData
    // leaves the object without a style.
    if (library.Complete() && library.isAppThemed()) theme_ = library.openThemeData(control, L"Button");
}

ButtonTheme::~ButtonTheme() {
    // A handle exists only if Complete() held, so the pointer needs no test here.
    if (theme_) Library().closeThemeData(theme_);
}

bool ButtonTheme::IsPartiallyTransparent(int part, int state) const {
    return theme_ && Library().isThemeBackgroundPartiallyTransparent(theme_, part, state);
}

void ButtonTheme::DrawBackground(HDC dc, int part, int state, const RECT& rect) const {
    if (theme_) Library().drawThemeBackground(theme_, dc, part, state, &rect, nullptr);
}

// Static, with no handle to vouch for the pointers, hence its own Complete() test.
void ButtonTheme::DrawParentBackground(HWND control, HDC dc, const RECT& rect) {
    if (Library().Complete()) Library().drawThemeParentBackground(control, dc, &rect);
}
