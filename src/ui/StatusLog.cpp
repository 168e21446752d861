#include "ui/StatusLog.h"

#include <richedit.h>

void StatusLog::Attach(HWND pane) {
    pane_ = pane;
    // The default limit (32K characters) fills up after a few hundred
    // lines; then every write would fail. No line is ever removed.
    ::SendMessageW(pane_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
}

LONG StatusLog::TextLength() const {
    // The pane keeps a line break as one character; positions count that way.
    GETTEXTLENGTHEX query{GTL_NUMCHARS | GTL_PRECISE, 1200};
    return static_cast<LONG>(::SendMessageW(pane_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0));
}

void StatusLog::SelectEnd() {
    const LONG end = TextLength();
    CHARRANGE caret{end, end};
    ::SendMessageW(pane_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
}

void StatusLog::Append(const std::wstring& line, std::optional<COLORREF> colour) {
    // The colour goes on the insertion point at the end, not on whatever the
    // user may have selected, so that the user's text keeps its colour and
    // the new line gets exactly its own.
    SelectEnd();
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    if (colour)
        format.crTextColor = *colour;
    else
        format.dwEffects = CFE_AUTOCOLOR;
    ::SendMessageW(pane_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    const std::wstring text = line + L"\r\n";
    ::SendMessageW(pane_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SelectEnd();
    ::SendMessageW(pane_, EM_SCROLLCARET, 0, 0);
}

void StatusLog::Reset() {
    ::SetWindowTextW(pane_, L"");
    Append(L"Status-messages:", std::nullopt);
}
