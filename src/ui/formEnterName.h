#pragma once
// The profile name dialog: asks for the name of a new backup. Typing is
// limited to ASCII letters, digits and the hyphen-minus; the profile
// operations check the name again, since pasting bypasses the filter.
#include <string>

#include "win/Form.h"

// The key filter of the name field: returns key when it may be typed
// (Backspace, Enter, '-', 0-9, A-Z, a-z), else the null character, which
// drops it.
wchar_t Edit1KeyPress(wchar_t key);

class TForm1 : public Form {
public:
    enum ControlId { idButton1 = 100, idEdit1, idLabel1 };

    TForm1();
    // The name field's text; it is kept between showings.
    std::wstring Text() const;
    // Puts text into the name field, for the next showing.
    void SetText(const std::wstring& text);

protected:
    void OnPrepareForShowing() override;
    void OnCommand(int id, int notification, HWND control) override;
    bool OnDialogKey(const MSG& key) override;
};
