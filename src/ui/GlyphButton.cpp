/*
 * Paints the button from the state bits of one draw request, keeping nothing between calls. The
 * layers go from back to front: the frame, then glyph and caption, then the focus rectangle. A
 * pressed button moves glyph and caption by one pixel right and down, while the frame stays in
 * place.
 */
#include "ui/GlyphButton.h"

#include <vssym32.h>

#include <string>

#include "common/WindowText.h"
#include "ui/Theme.h"

void DrawGlyphButton(const DRAWITEMSTRUCT& item, const Picture& glyph, const Picture& greyedGlyph, int gap) {
    HDC dc = item.hDC;
    RECT face = item.rcItem;
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool disabled = item.itemState & ODS_DISABLED;
    const bool focused = item.itemState & ODS_FOCUS;

    const ButtonTheme theme(item.hwndItem);
    if (theme) {
        // The order decides when several bits are set: disabled wins over pressed, and pressed
        // over focused.
        const int state = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : focused ? PBS_DEFAULTED : PBS_NORMAL;
        // Where the theme's part lets the background through, as at rounded corners, the parent
        // must be painted first or old pixels would show there.
        if (theme.IsPartiallyTransparent(BP_PUSHBUTTON, state))
            ButtonTheme::DrawParentBackground(item.hwndItem, dc, face);
        theme.DrawBackground(dc, BP_PUSHBUTTON, state, face);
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
    const std::wstring caption = WindowText(item.hwndItem);
    SIZE textSize{};
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &textSize);
    const Picture& picture = disabled ? greyedGlyph : glyph;
    // The gap counts only when there is a caption. A glyph of 16, a gap of 6 and a text of 50 make
    // 72; in a button 100 wide they start at 14, or at 15 when pressed.
    const int width = picture.Width() + (caption.empty() ? 0 : gap + textSize.cx);
    const int shift = pressed ? 1 : 0;
    const int left = item.rcItem.left + (item.rcItem.right - item.rcItem.left - width) / 2 + shift;
    const int glyphTop = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - picture.Height()) / 2 + shift;
    picture.Draw(dc, left, glyphTop, item.rcItem);
    if (!caption.empty()) {
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        // DT_NOPREFIX below draws an ampersand as it is, which matches the width measured above.
        RECT text{left + picture.Width() + gap, item.rcItem.top + shift, item.rcItem.right, item.rcItem.bottom + shift};
        ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // Windows sets ODS_NOFOCUSRECT while keyboard cues are hidden.
    if (focused && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = item.rcItem;
        ::InflateRect(&focus, -4, -4);
        ::DrawFocusRect(dc, &focus);
    }
}
