/*
 * Paints the background, the frame and the caption in that order, since each covers part of what
 * is beneath it. The caption's font is selected first, because the frame's position depends on its
 * height.
 */
#include "ui/GroupFrame.h"

#include <vssym32.h>

#include <string>

#include "common/UniqueHandle.h"
#include "common/WindowText.h"
#include "ui/Theme.h"

void DrawGroupFrame(const DRAWITEMSTRUCT& item, int indent) {
    HDC dc = item.hDC;
    const RECT& area = item.rcItem;
    ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_BTNFACE));

    // Null when the control was never given a font; the stock font then stands in for measuring
    // and drawing alike.
    auto font = reinterpret_cast<HFONT>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    SelectObjectGuard selectFont(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
    const std::wstring caption = WindowText(item.hwndItem);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);

    // The frame's top line runs through the middle of the caption.
    RECT frame = area;
    // With a text height of 16, the line lies 8 pixels below the area's top.
    frame.top += metrics.tmHeight / 2;
    if (const ButtonTheme theme(item.hwndItem); theme) {
        theme.DrawBackground(dc, BP_GROUPBOX, GBS_NORMAL, frame);
    } else {
        ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    }

    // Without a caption the top line stays unbroken.
    if (caption.empty()) return;
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    // The caption sits on the face colour, which hides the frame line
    // behind it.
    RECT text{area.left + indent, area.top, area.left + indent + extent.cx, area.top + metrics.tmHeight};
    // A caption too long ends as far from the right edge as it starts from the left, and
    // DT_END_ELLIPSIS shows the cut.
    if (text.right > area.right - indent) text.right = area.right - indent;
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_LEFT | DT_TOP | DT_SINGLELINE |
                DT_NOPREFIX | DT_END_ELLIPSIS);
}
