#include "ui/ProfileRow.h"

#include <string>

#include <algorithm>

#include "common/UniqueHandle.h"
#include "common/WindowText.h"
#include "win/Layout.h"

namespace {
constexpr UINT kOneLine = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
constexpr int kLeastRowHeight = 13;  // 96-DPI pixels, as the window was laid out

// The font the rows are drawn and measured in: the list's own, or the
// system's for a list that was given none.
HGDIOBJ RowFont(HWND list) {
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0));
    return font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT);
}

void DrawFocus(const DRAWITEMSTRUCT& item) {
    // Hidden until the keyboard is used, where the user chose so.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) ::DrawFocusRect(item.hDC, &item.rcItem);
}
}  // namespace

void DrawProfileRow(const DRAWITEMSTRUCT& item, std::wstring_view time, int margin) {
    HDC dc = item.hDC;
    // An empty list that has the focus still shows where it is. Its place is
    // cleared first, whatever the action: the focus rectangle is drawn by
    // inverting, so one drawn again takes itself away and one drawn as the
    // focus leaves would be left behind.
    if (item.itemID == static_cast<UINT>(-1)) {
        ::FillRect(dc, &item.rcItem, ::GetSysColorBrush(COLOR_WINDOW));
        DrawFocus(item);
        return;
    }
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    // The whole row is drawn whatever the action, a change of focus too: a
    // row drawn anew is right for every state, where toggling the focus
    // rectangle alone is right only for the state it was drawn in.
    ::FillRect(dc, &item.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

    SelectObjectGuard selectFont(dc, RowFont(item.hwndItem));
    ::SetBkMode(dc, TRANSPARENT);

    RECT text = item.rcItem;
    text.left += margin;
    text.right -= margin;
    if (!time.empty()) {
        ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
        RECT timeArea = text;
        ::DrawTextW(dc, time.data(), static_cast<int>(time.size()), &timeArea, DT_RIGHT | kOneLine);
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, time.data(), static_cast<int>(time.size()), &extent);
        text.right -= extent.cx + 2 * margin;
    }
    const std::wstring name = ListItemText(item.hwndItem, static_cast<int>(item.itemID));
    const int nameColour = selected ? COLOR_HIGHLIGHTTEXT : disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
    ::SetTextColor(dc, ::GetSysColor(nameColour));
    if (text.right > text.left)
        ::DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text, DT_LEFT | DT_END_ELLIPSIS | kOneLine);
    DrawFocus(item);
}

int ProfileRowHeight(int fontCellHeight, UINT dpi) {
    return std::max(fontCellHeight, ScaledToDpi(kLeastRowHeight, dpi));
}

int ProfileRowHeightOf(HWND list, UINT dpi) {
    WindowDC dc(list);
    SelectObjectGuard selectFont(dc.get(), RowFont(list));
    TEXTMETRICW metrics{};
    // Unmeasured, the least height serves.
    if (!dc.get() || !::GetTextMetricsW(dc.get(), &metrics)) return ProfileRowHeight(0, dpi);
    return ProfileRowHeight(metrics.tmHeight, dpi);
}
