#include "ui/formEnterName.h"

#include "win/CommonControls.h"

#include "common/WindowText.h"

namespace {
using Id = TForm1::ControlId;

// In tab order: the OK button first, so that it has the focus when the
// dialog opens for the first time.
constexpr ControlSpec kControls[] = {
    {Id::idButton1, L"Button", L"OK", 296, 6, 51, 25, BS_PUSHBUTTON | WS_TABSTOP},
    {Id::idEdit1, L"Edit", L"", 112, 8, 177, 21, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, {}, Id::idLabel1},
    {Id::idLabel1, L"Static", L"Enter a profile name:", 6, 10, 101, 13, SS_LEFT | SS_NOPREFIX},
};

// The OK button, the right-hand column, widens where its caption needs more
// room.
constexpr int kColumnWidening[] = {Id::idButton1};
constexpr FormSpec kForm{L"TForm1", L"Tessarine Profile Manager", 368, 69, {11, false}, {kColumnWidening, {}}};

LRESULT CALLBACK FilterKeys(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_CHAR) {
        const wchar_t key = Edit1KeyPress(static_cast<wchar_t>(wParam));
        if (key == L'\0') return 0;
        wParam = key;
    }
    return DefaultSubclassProcedure(edit, message, wParam, lParam);
}
}  // namespace

wchar_t Edit1KeyPress(wchar_t key) {
    const bool passes = key == 8 || key == 13 || key == L'-' || (key >= L'0' && key <= L'9') ||
                        (key >= L'A' && key <= L'Z') || (key >= L'a' && key <= L'z');
    return passes ? key : L'\0';
}

TForm1::TForm1() : Form(kForm, kControls) {}

void TForm1::OnPrepareForShowing() { Subclass(Control(Id::idEdit1), FilterKeys, 1); }

std::wstring TForm1::Text() const { return WindowText(Control(Id::idEdit1)); }

void TForm1::SetText(const std::wstring& text) {
    // The field is made at the first showing.
    PrepareForShowing();
    ::SetWindowTextW(Control(Id::idEdit1), text.c_str());
}

void TForm1::OnCommand(int id, int notification, HWND) {
    if (id == Id::idButton1 && notification == BN_CLICKED) SetModalResult(mrOk);
}

bool TForm1::OnDialogKey(const MSG& key) {
    // OK is neither the default nor the cancel button: Enter confirms only
    // while OK has the focus, and Escape does nothing (typed into the field
    // the key filter drops it too).
    return NoDefaultButtons(key, {Id::idButton1});
}
