#pragma once
// The desktop shortcut dialog: what a shortcut that switches to a profile
// restores, its name and its shortcut key. Unlike the program's other
// dialogs it has a default button (Create, Enter) and a cancel button
// (Cancel, Escape), as the shell's own dialogs for shortcuts do.
#include <windows.h>

#include <string>
#include <string_view>

#include "win/Form.h"

// The shortcut key the dialog saves for the key typed (as HKM_GETHOTKEY
// gives it: the virtual key in the low byte, HOTKEYF_ flags in the high
// one; 0 for none). Windows takes a desktop shortcut's key from every
// program of the session, so only Ctrl+Alt and a key, with Shift or not, is
// kept as it is; any other (a key alone, with Shift, Ctrl or Alt, or two of
// them) becomes Ctrl+Alt and that key, without Shift: the combination the
// key field shows, so what is saved is what the user saw.
WORD ShortcutKeyToSave(WORD typed);

class TformDesktopShortcut : public Form {
public:
    enum ControlId {
        idEdit1 = 100, idHotKey1, idRadio0, idRadio1, idRadio2, idRadioGroup1, idButtonCreate, idButtonCancel,
        idLabel1, idLabelProfile, idLabelShortcutName, idLabelShortcutKey
    };

    TformDesktopShortcut();
    // Readies the dialog for a shortcut to profile: the profile shown, the
    // name field offering the prefilled name, the complete profile chosen
    // and no shortcut key.
    void PrepareFor(std::wstring_view profile);

    // What the user chose; read after a showing that ended with mrOk.
    std::wstring ShortcutName() const;
    int RestoreOptionIndex() const;  // as the main window's restore options
    WORD HotKey() const;             // ShortcutKeyToSave, as IShellLinkW takes it; 0 for none

protected:
    void OnPrepareForShowing() override;
    void OnCommand(int id, int notification, HWND control) override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    bool OnDialogKey(const MSG& key) override;
};
