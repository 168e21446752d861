#include "ui/Theme.h"

UniqueTheme OpenButtonTheme(HWND control) {
    return UniqueTheme(::IsAppThemed() ? ::OpenThemeData(control, L"Button") : nullptr);
}
