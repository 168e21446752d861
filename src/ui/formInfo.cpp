#include "ui/formInfo.h"

#include <string>

namespace {
using Id = TForm2::ControlId;

std::wstring InfoText() {
    std::wstring text;
    for (const wchar_t* line : kInfoLines) {
        if (!text.empty()) text += L"\r\n";
        text += line;
    }
    return text;
}

const std::wstring& MemoText() {
    static const std::wstring text = InfoText();
    return text;
}

// In tab order: the memo first, so that it has the focus.
const ControlSpec kControls[] = {
    {Id::idMemo1, L"Edit", MemoText().c_str(), 8, 64, 465, 265,
     ES_MULTILINE | ES_READONLY | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {Id::idButton1, L"Button", L"OK", 400, 336, 75, 25, BS_PUSHBUTTON | WS_TABSTOP},
    {Id::idLabel1, L"Static", L"Tessarine Profile Manager v1.0beta", 8, 8, 434, 25, SS_LEFT | SS_NOPREFIX, 0,
     {21, true}},
};

// The memo widens until every line of its text fits, the OK button keeping
// its place at the memo's right edge.
constexpr int kColumnWidening[] = {Id::idMemo1};
constexpr int kColumnEdge[] = {Id::idButton1};
constexpr FormSpec kForm{
    L"TForm2", L"Tessarine Profile Manager - Info", 493, 404, {11, false}, {kColumnWidening, kColumnEdge}};
}  // namespace

const wchar_t* const kInfoLines[18] = {
    L"What can it do?",
    L"=========",
    L"It only help you to organize backups by copying the following files around:",
    L"Settings.xml, DockItems.xml, DockletsData.xml",
    L"",
    L"",
    L"What can it not do?",
    L"============",
    L"Backup the skins,  icons, dockitem, or docklets themselfs, just the pathes to them, which ",
    L"are stored in the xml-Files. So if you restore a profile, but you have deleted some of the ",
    L"icons ",
    L"or docklets it used, you will get an error.",
    L"",
    L"",
    L"Attention:",
    L"======",
    L"Of course i take no responsibilty for whatever harm this tool does to your dock, computer ",
    L"or pet. No garantees for anything, you know...",
};

TForm2::TForm2() : Form(kForm, kControls) {}

// The memo keeps Enter for itself, so that Enter never presses OK; Tab
// still leads to the OK button.
void TForm2::OnPrepareForShowing() { PassTabOn(Control(Id::idMemo1)); }

void TForm2::OnCommand(int id, int notification, HWND) {
    // OK closes the window like its close box: the result is cancel.
    if (id == Id::idButton1 && notification == BN_CLICKED) SetModalResult(mrCancel);
}

HBRUSH TForm2::OnCtlColorStatic(HDC dc, HWND control) {
    // The read-only memo keeps the white of a text field.
    if (control != Control(Id::idMemo1)) return Form::OnCtlColorStatic(dc, control);
    ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
    return ::GetSysColorBrush(COLOR_WINDOW);
}

bool TForm2::OnDialogKey(const MSG& key) {
    // Neither Enter nor Escape presses OK, which is neither the default nor
    // the cancel button: the memo keeps Enter for itself.
    return NoDefaultButtons(key, {Id::idButton1});
}
