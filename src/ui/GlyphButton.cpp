#include "ui/GlyphButton.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <string>

namespace {
struct ThemeOwner {
    HTHEME theme;
    explicit ThemeOwner(HWND window) : theme(::IsAppThemed() ? ::OpenThemeData(window, L"Button") : nullptr) {}
    ~ThemeOwner() { if (theme) ::CloseThemeData(theme); }
    ThemeOwner(const ThemeOwner&) = delete;
    ThemeOwner& operator=(const ThemeOwner&) = delete;
};

std::wstring Caption(HWND button) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(button)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(button, text.data(), static_cast<int>(text.size()))));
    return text;
}
}  // namespace

void DrawGlyphButton(const DRAWITEMSTRUCT& item, const Picture& glyph, const Picture& greyedGlyph, int gap) {
    HDC dc = item.hDC;
    RECT face = item.rcItem;
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool disabled = item.itemState & ODS_DISABLED;
    const bool focused = item.itemState & ODS_FOCUS;

    ThemeOwner theme(item.hwndItem);
    if (theme.theme) {
        const int state = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : focused ? PBS_DEFAULTED : PBS_NORMAL;
        if (::IsThemeBackgroundPartiallyTransparent(theme.theme, BP_PUSHBUTTON, state))
            ::DrawThemeParentBackground(item.hwndItem, dc, &face);
        ::DrawThemeBackground(theme.theme, dc, BP_PUSHBUTTON, state, &face, nullptr);
    } else {
        // The classic button: a dark frame around the focused one, as the
        // other push buttons show it.
        if (focused) {
            ::FrameRect(dc, &face, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
            ::InflateRect(&face, -1, -1);
        }
        ::DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    }

    // Glyph and caption side by side, centred as one.
    const std::wstring caption = Caption(item.hwndItem);
    SIZE textSize{};
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &textSize);
    const Picture& picture = disabled ? greyedGlyph : glyph;
    const int width = picture.Width() + (caption.empty() ? 0 : gap + textSize.cx);
    const int shift = pressed ? 1 : 0;
    const int left = item.rcItem.left + (item.rcItem.right - item.rcItem.left - width) / 2 + shift;
    const int glyphTop = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - picture.Height()) / 2 + shift;
    picture.Draw(dc, left, glyphTop, item.rcItem);
    if (!caption.empty()) {
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        RECT text{left + picture.Width() + gap, item.rcItem.top + shift, item.rcItem.right, item.rcItem.bottom + shift};
        ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (focused && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = item.rcItem;
        ::InflateRect(&focus, -4, -4);
        ::DrawFocusRect(dc, &focus);
    }
}
