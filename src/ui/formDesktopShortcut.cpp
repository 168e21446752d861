#include "ui/formDesktopShortcut.h"

#include <commctrl.h>

#include "common/WindowText.h"
#include "profiles/ProfileShortcuts.h"
#include "ui/GroupFrame.h"
#include "ui/RestoreOptions.h"

namespace {
using Id = TformDesktopShortcut::ControlId;
constexpr FontSpec kBold{0, true};
constexpr int kGroupCaptionIndent = 8;  // as the main window's restore options
constexpr int kCompleteProfile = 2;

// In tab order, which is top to bottom: the name first, so that the
// dialog opens with the focus there, then the key, what the shortcut
// restores, Create and Cancel. The labels and the profile's name take no
// focus; the labels' access keys lead to the field after each.
constexpr ControlSpec kControls[] = {
    {Id::idLabel1, L"Static", L"Profile:", 8, 11, 80, 13, SS_LEFT | SS_NOPREFIX},
    // The name is the user's: shown as it is, cut with an ellipsis where it
    // is longer than the dialog.
    {Id::idLabelProfile, L"Static", L"", 92, 11, 216, 13, SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS, 0, kBold},
    {Id::idLabelShortcutName, L"Static", L"Shortcut &name:", 8, 37, 80, 13, SS_LEFT},
    {Id::idEdit1, L"Edit", L"", 92, 34, 216, 21, ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE, {},
     Id::idLabelShortcutName},
    {Id::idLabelShortcutKey, L"Static", L"Shortcut &key:", 8, 64, 80, 13, SS_LEFT},
    {Id::idHotKey1, HOTKEY_CLASSW, L"", 92, 61, 216, 21, WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE, {},
     Id::idLabelShortcutKey},
    // The restore options as in the main window: three radio buttons in a
    // frame that draws itself beneath them.
    {Id::idRadio0, L"Button", kRestoreOptionCaptions[0], 16, 106, 290, 23, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {Id::idRadio1, L"Button", kRestoreOptionCaptions[1], 16, 129, 290, 23, BS_AUTORADIOBUTTON},
    {Id::idRadio2, L"Button", kRestoreOptionCaptions[2], 16, 152, 290, 23, BS_AUTORADIOBUTTON},
    {Id::idRadioGroup1, L"Static", L"Restore options", 8, 92, 300, 89, SS_OWNERDRAW | WS_CLIPSIBLINGS | WS_GROUP},
    {Id::idButtonCreate, L"Button", L"Create", 152, 190, 75, 25, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {Id::idButtonCancel, L"Button", L"Cancel", 233, 190, 75, 25, BS_PUSHBUTTON | WS_TABSTOP},
};

// The right-hand column widens where the longest restore option needs more
// room; the buttons keep their places at its right edge.
constexpr int kColumnWidening[] = {Id::idEdit1, Id::idHotKey1, Id::idRadio0, Id::idRadio1, Id::idRadio2,
                                   Id::idRadioGroup1, Id::idLabelProfile};
constexpr int kColumnEdge[] = {Id::idButtonCreate, Id::idButtonCancel};
constexpr FormSpec kForm{L"TformDesktopShortcut", L"Desktop shortcut", 332, 257, {11, false},
                         {kColumnWidening, kColumnEdge}};

constexpr BYTE kCtrlAlt = HOTKEYF_CONTROL | HOTKEYF_ALT;
// Every combination of the modifiers but Ctrl+Alt, with Shift or not: the
// key field puts Ctrl+Alt in place of them as they are typed.
constexpr WPARAM kCombinationsReplaced = HKCOMB_NONE | HKCOMB_S | HKCOMB_C | HKCOMB_A | HKCOMB_SC | HKCOMB_SA;
}  // namespace

WORD ShortcutKeyToSave(WORD typed) {
    const BYTE key = LOBYTE(typed);
    const BYTE modifiers = HIBYTE(typed);
    if (key == 0) return 0;
    if ((modifiers & kCtrlAlt) == kCtrlAlt) return typed;
    // The extended-key flag tells which of two keys of the same name was
    // typed: it stays with its key.
    return MAKEWORD(key, kCtrlAlt | (modifiers & HOTKEYF_EXT));
}

TformDesktopShortcut::TformDesktopShortcut() : Form(kForm, kControls) {}

void TformDesktopShortcut::OnPrepareForShowing() {
    // Ctrl+C or a key alone would be taken from every program of the
    // session: the field shows Ctrl+Alt and the key as soon as it is
    // typed, as ShortcutKeyToSave saves it. Wine's field may not follow
    // every rule, which HotKey() makes up for.
    ::SendMessageW(Control(Id::idHotKey1), HKM_SETRULES, kCombinationsReplaced, MAKELPARAM(kCtrlAlt, 0));
}

void TformDesktopShortcut::PrepareFor(std::wstring_view profile) {
    PrepareForShowing();
    ::SetWindowTextW(Control(Id::idLabelProfile), std::wstring(profile).c_str());
    ::SetWindowTextW(Control(Id::idEdit1), PrefilledShortcutName(profile).c_str());
    ::SendMessageW(Control(Id::idHotKey1), HKM_SETHOTKEY, 0, 0);
    ::CheckRadioButton(Handle(), Id::idRadio0, Id::idRadio2, Id::idRadio0 + kCompleteProfile);
}

std::wstring TformDesktopShortcut::ShortcutName() const { return WindowText(Control(Id::idEdit1)); }

int TformDesktopShortcut::RestoreOptionIndex() const {
    for (int index = 0; index < 3; ++index)
        if (::IsDlgButtonChecked(Handle(), Id::idRadio0 + index) == BST_CHECKED) return index;
    return kCompleteProfile;
}

WORD TformDesktopShortcut::HotKey() const {
    return ShortcutKeyToSave(LOWORD(::SendMessageW(Control(Id::idHotKey1), HKM_GETHOTKEY, 0, 0)));
}

void TformDesktopShortcut::OnCommand(int id, int notification, HWND) {
    if (notification != BN_CLICKED) return;
    if (id == Id::idButtonCreate) SetModalResult(mrOk);
    if (id == Id::idButtonCancel) SetModalResult(mrCancel);
}

bool TformDesktopShortcut::OnDrawItem(const DRAWITEMSTRUCT& item) {
    if (item.CtlID != Id::idRadioGroup1) return false;
    DrawGroupFrame(item, Scale(kGroupCaptionIndent));
    return true;
}

bool TformDesktopShortcut::OnDialogKey(const MSG& key) {
    // Enter presses Create wherever the focus is, but on Cancel, which it
    // presses; Escape presses Cancel. The key field would take them as a
    // shortcut key otherwise. Their characters are dropped too.
    const bool pressed = key.message == WM_KEYDOWN;
    if ((pressed || key.message == WM_CHAR) && (key.wParam == VK_ESCAPE || key.wParam == VK_RETURN)) {
        if (!pressed) return true;
        const bool cancel = key.wParam == VK_ESCAPE || ::GetFocus() == Control(Id::idButtonCancel);
        ::SendMessageW(Control(cancel ? Id::idButtonCancel : Id::idButtonCreate), BM_CLICK, 0, 0);
        return true;
    }
    return false;
}
