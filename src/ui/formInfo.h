#pragma once
// The info window: what the program does and does not do.
#include "win/Form.h"

class TForm2 : public Form {
public:
    enum ControlId { idMemo1 = 100, idButton1, idLabel1 };
    TForm2();

protected:
    void OnPrepareForShowing() override;
    void OnCommand(int id, int notification, HWND control) override;
    HBRUSH OnCtlColorStatic(HDC dc, HWND control) override;
    bool OnDialogKey(const MSG& key) override;
};

// The text of the info memo, one line per entry.
extern const wchar_t* const kInfoLines[18];
