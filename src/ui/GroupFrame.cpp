#include "ui/GroupFrame.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <string>

#include "common/UniqueHandle.h"

void DrawGroupFrame(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT& area = item.rcItem;
    ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_BTNFACE));

    auto font = reinterpret_cast<HFONT>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    SelectObjectGuard selectFont(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
    std::wstring caption(static_cast<size_t>(::GetWindowTextLengthW(item.hwndItem)) + 1, L'\0');
    caption.resize(
        static_cast<size_t>(::GetWindowTextW(item.hwndItem, caption.data(), static_cast<int>(caption.size()))));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);

    // The frame's top line runs through the middle of the caption.
    RECT frame = area;
    frame.top += metrics.tmHeight / 2;
    HTHEME theme = ::IsAppThemed() ? ::OpenThemeData(item.hwndItem, L"Button") : nullptr;
    if (theme) {
        ::DrawThemeBackground(theme, dc, BP_GROUPBOX, GBS_NORMAL, &frame, nullptr);
        ::CloseThemeData(theme);
    } else {
        ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    }

    if (caption.empty()) return;
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    // The caption sits 8 pixels in (at 96 DPI) on the face colour, which
    // hides the frame line behind it.
    const int indent = ::MulDiv(8, static_cast<int>(::GetDpiForWindow(item.hwndItem)), 96);
    RECT text{area.left + indent, area.top, area.left + indent + extent.cx, area.top + metrics.tmHeight};
    if (text.right > area.right - indent) text.right = area.right - indent;
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_LEFT | DT_TOP | DT_SINGLELINE |
                DT_NOPREFIX | DT_END_ELLIPSIS);
}
