#pragma once
// The visual style of a button, for the faces the program draws itself (the
// help button, the frame of the restore options).
#include <windows.h>
#include <uxtheme.h>

#include "common/UniqueHandle.h"

struct ThemeTraits {
    using Type = HTHEME;
    static Type Empty() noexcept { return nullptr; }
    static void Close(Type h) noexcept { ::CloseThemeData(h); }
};
using UniqueTheme = UniqueResource<ThemeTraits>;

// The style's data for the "Button" class of control, or none when no visual
// style is active: then the classic look is drawn.
UniqueTheme OpenButtonTheme(HWND control);
