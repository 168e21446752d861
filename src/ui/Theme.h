#pragma once
// The visual style of a button, for the faces the program draws itself (the
// help button, the frame of the restore options). The theme library is
// loaded when a face is first drawn, from the system folder: a program that
// shows no window never loads it.
#include <windows.h>
#include <uxtheme.h>

class ButtonTheme {
public:
    // The style's data for the "Button" class of control, when a visual
    // style is active; otherwise none, and the classic look is drawn.
    explicit ButtonTheme(HWND control);
    ButtonTheme(const ButtonTheme&) = delete;
    ButtonTheme& operator=(const ButtonTheme&) = delete;
    ~ButtonTheme();

    explicit operator bool() const noexcept { return theme_ != nullptr; }
    // Whether the part lets its parent's background show through.
    bool IsPartiallyTransparent(int part, int state) const;
    void DrawBackground(HDC dc, int part, int state, const RECT& rect) const;
    // Draws the parent's background behind control.
    static void DrawParentBackground(HWND control, HDC dc, const RECT& rect);

private:
    HTHEME theme_ = nullptr;
};
