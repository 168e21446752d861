#pragma once
// Drives the real program from outside, the way a person uses it: finds its
// windows and controls, clicks buttons, types into the name field, picks list
// items and restore options, answers message boxes, and reads back the list
// and the status lines. Posted messages go through the program's own message
// loop and keyboard handling, as real input does.
#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "support/Processes.h"
#include "support/TempDockFolder.h"

class ManagerDriver {
public:
    // Starts the program copied into folder and waits for its main window.
    explicit ManagerDriver(const TempDockFolder& folder);
    // Ends the program and every dock started from folder.
    ~ManagerDriver();
    ManagerDriver(const ManagerDriver&) = delete;
    ManagerDriver& operator=(const ManagerDriver&) = delete;

    ChildProcess& Process() { return process_; }
    // The dock folder the program runs in, with its trailing separator.
    const std::wstring& Folder() const { return folder_; }
    HWND Main() const { return main_; }
    HWND MainControl(int id) const { return ::GetDlgItem(main_, id); }

    // A visible top-level window of the program with this window class, once
    // it shows within the usual wait; null otherwise.
    HWND WaitForVisible(const wchar_t* windowClass);
    bool WaitForHidden(HWND window);
    // The program's top-level window of this class, shown or not.
    HWND FindWindowOfClass(const wchar_t* windowClass) const;

    // Clicks a button and returns at once: for buttons that open a window.
    static void Click(HWND button);
    // Clicks a button and returns when its handler has finished.
    static void ClickAndWait(HWND button);
    // The close box of a window.
    static void CloseBox(HWND window);
    // Typed characters, one key press each.
    static void Type(HWND target, std::wstring_view text);
    // A key pressed and released (Backspace, Enter, Escape).
    static void PressKey(HWND target, UINT virtualKey);

    // Clicks at a point of a control's client area, with the left or the
    // right button.
    static void LeftClick(HWND control, POINT at);
    static void RightClick(HWND control, POINT at);
    // Keys struck on the keyboard itself, down and up in the order given,
    // for the window that has the focus: a Shift or Alt held down is held
    // for the program, which a posted key cannot say.
    struct Stroke {
        UINT key;
        bool up;
    };
    static void StrikeKeys(std::initializer_list<Stroke> strokes);

    // A menu of the program that is open (a visible window of class
    // "#32768"), once it shows within the usual wait; null otherwise.
    HWND WaitForMenu();
    bool WaitForNoMenu();
    // Chooses the open menu's item of this access key, as typing it does.
    static void ChooseMenuItem(HWND menu, wchar_t accessKey);
    // Whether the last item of the open menu shows a check mark, as it is
    // seen on the screen once the item is drawn: the menu belongs to
    // another process, whose menus this one cannot ask. Nothing when the
    // item was not drawn within the usual wait.
    static std::optional<bool> LastMenuItemChecked(HWND menu);
    // The menu of a profile, opened by a right-click on its line in the
    // list; null when none opened.
    HWND OpenProfileMenu(const std::wstring& profile);
    // The desktop shortcut dialog, chosen from the profile's menu; null when
    // it did not open.
    HWND OpenShortcutDialog(const std::wstring& profile);
    // Waits until the program has handled every message posted to it
    // before: a mark posted behind them is seen (the list's horizontal
    // extent, which the list does not show). True when it was.
    bool WaitForPostedMessages() const;

    // The list box: its items, its selected index (-1 for none), picking an
    // item as a click does.
    static std::vector<std::wstring> ListItems(HWND list);
    static int SelectedIndex(HWND list);
    static void SelectItem(HWND list, int index);
    static int IndexOf(HWND list, const std::wstring& item);
    // A point in the list's client area on the line of this item.
    static POINT PointOnItem(HWND list, const std::wstring& item);

    // The status pane's lines, without their line breaks.
    std::vector<std::wstring> StatusLines() const;
    // Waits until the pane has more than count lines; true when it has.
    bool WaitForStatusLinesBeyond(size_t count) const;
    // The lines written since the pane had `from` lines.
    std::vector<std::wstring> StatusLinesSince(size_t from) const;

    // The control that has the keyboard focus in the program.
    HWND FocusedWindow() const;
    // Waits until control has the focus: a window that has just shown sets
    // its focus a moment after it became visible. True when it has.
    bool WaitForFocus(HWND control) const;

    // Docks running from this test's folder.
    std::vector<DWORD> DocksRunning() const;

private:
    std::wstring folder_;
    ChildProcess process_;
    HWND main_ = nullptr;
};

// Ends every dock running from folder (path with trailing separator).
void EndDocksIn(const std::wstring& folder);
// The docks running from folder (path with trailing separator).
std::vector<DWORD> DocksRunningIn(const std::wstring& folder);

// Pixels of the screen inside rect, in screen coordinates, as COLORREFs row
// by row; what a screenshot would show.
std::vector<COLORREF> ScreenPixels(const RECT& rect);
// Writes the screen inside rect as a 24-bit BMP file.
bool SaveScreenBmp(const RECT& rect, const std::wstring& path);
