#pragma once
// A top-level window of the program. A form is described by a table of its
// controls that reads like a form: id, class, text, position and size in
// 96-DPI pixels, style and font. The base creates the window and its controls
// hidden, scales everything to the window's DPI (again on a DPI change),
// grows labels and the form's growing column where their texts need more
// room in the fonts they are drawn in (see Layout.h), shows the window normally or modally, keeps
// its focused control between showings, and turns every message into a call
// of a member that no C++ exception leaves.
#include <windows.h>

#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/UniqueHandle.h"
#include "win/Layout.h"
#include "win/TopWindow.h"

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

class Form : public TopWindow {
public:
    Form(const FormSpec& spec, std::span<const ControlSpec> controls);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Creates the window hidden, with the controls made with it, then runs
    // FormCreate.
    void Create();
    HWND Handle() const noexcept override { return window_; }
    HWND Control(int id) const noexcept { return ::GetDlgItem(window_, id); }

    // Makes the window visible: FormShow runs first; at the first showing the
    // window is centred on the desktop and the focus goes to the first
    // control in the tab order.
    void Show() override;
    // Shows the window modally: the program's other windows are disabled until
    // it closes. Returns the modal result (mrCancel for the close box).
    int ShowModal();
    // Ends a modal showing with this result.
    void SetModalResult(int result) noexcept { modalResult_ = result; }

    // A multi-line text control keeps Enter but lets Tab move the focus on,
    // as in every other control of the window.
    static void PassTabOn(HWND textControl);

    UINT Dpi() const noexcept { return dpi_; }
    int Scale(int pixels) const noexcept { return ScaledToDpi(pixels, dpi_); }
    HFONT Font(FontSpec spec);

    // OnDialogKey first, then the dialog keys: Tab, the arrow keys in a group
    // of radio buttons, the mnemonics.
    bool TranslateKey(MSG& message) override;

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void OnCommand(int /*id*/, int /*notification*/, HWND /*control*/) {}
    // Close box, Alt+F4: ends a modal showing with mrCancel; the main form
    // requests termination.
    virtual void OnClose();
    // Makes what only a shown window needs: the rest of its controls, their
    // fonts and places (and with them the labels' widths), the icons, and
    // what OnPrepareForShowing adds. Done once, at the first showing at the
    // latest, or earlier by a window that writes into a control before it
    // is shown.
    void PrepareForShowing();
    // The window's own part of that (the main window's pictures).
    virtual void OnPrepareForShowing() {}
    // After the controls were placed and given fonts for a new DPI.
    virtual void OnDpiChanged() {}
    // Draws an owner-drawn control; false when the form draws no such control.
    virtual bool OnDrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
    // The colours of a static control or button: the window's face colour,
    // on which labels, radio buttons and the group frame lie. Left to the
    // default, themed controls fill their backgrounds with a brush that is
    // not the window's.
    virtual HBRUSH OnCtlColorStatic(HDC dc, HWND control);
    // A right-click or the context-menu key (WM_CONTEXTMENU) on window, this
    // window or one of its controls; at is the point on the screen, or
    // (-1, -1) when it came from the keyboard. True when the form dealt
    // with it; otherwise Windows' default handling goes on.
    virtual bool OnContextMenu(HWND /*window*/, POINT /*at*/) { return false; }
    // Just before one of the window's menus opens (WM_INITMENUPOPUP), so that
    // its items show the state of now; systemMenu for the window menu.
    virtual void OnInitMenuPopup(HMENU /*menu*/, bool /*systemMenu*/) {}
    // A command of the window menu (WM_SYSCOMMAND, its low four bits
    // cleared): true when it was one of the form's own items. Windows' own
    // (move, close, ...) go on to the default handling.
    virtual bool OnSysCommand(UINT /*command*/) { return false; }
    // What the window does with Enter and Escape (and any other key) before
    // the dialog keys are looked at: true when it has dealt with the key.
    // Every window of the program says it in its own file.
    virtual bool OnDialogKey(const MSG& /*key*/) { return false; }

    // For OnDialogKey, the keys of a window with neither a default nor a
    // cancel button: Escape does nothing, and Enter presses the one of these
    // push buttons that has the focus; elsewhere Enter goes on to the
    // focused control. True when it has dealt with the key.
    bool NoDefaultButtons(const MSG& key, std::initializer_list<int> pushButtons) const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Makes the controls made with the window (withWindow) or the others,
    // at their places in places if given, and keeps the table's tab order.
    void MakeControls(bool withWindow, const FormLayout* places = nullptr);
    // Gives the controls their fonts for the window's DPI, measures their
    // texts in them at their places in table (the form's table at that
    // DPI), and places the controls and sizes the window by LayOutForm.
    void PlaceControls(const FormLayout& table);
    // The width a control needs for its text, with what the control itself
    // takes around it; 0 for a control whose text is not measured.
    int MeasuredWidth(const ControlSpec& control);
    int TextWidth(FontSpec font, std::wstring_view text, UINT format);
    bool IsBold(FontSpec font) const noexcept;
    // Whether a bold label's face draws its text with no more ink than the
    // regular one, so that its strokes are widened (see Form.cpp).
    bool NeedsWidenedStrokes(const ControlSpec& label);
    // Sizes the window and places the controls as the layout says.
    void Place(const FormLayout& layout);
    void PlaceChildren(const FormLayout& layout);
    void CentreOnDesktop();
    void FocusFirstTabStop();
    void SetIcons();

    FormSpec spec_;
    std::span<const ControlSpec> controls_;
    HWND window_ = nullptr;
    UINT dpi_ = 96;
    std::map<FontSpec, UniqueFont> fonts_;  // for the current DPI
    UniqueIcon bigIcon_, smallIcon_;        // the caption's and the taskbar's, for the current DPI
    std::vector<int> widenedLabels_;        // the bold labels drawn with widened strokes, at the current DPI
    bool prepared_ = false;  // fonts, places and icons made
    bool shownBefore_ = false;
    bool modal_ = false;
    int modalResult_ = mrNone;
    HWND lastFocus_ = nullptr;
};
