// The bare interactive start of the same window: what any program showing
// the main window as the layout asks must do, written plainly (no framework,
// no tables), so that it is the floor of the product's start. It initialises
// COM for its thread first (the start-up order asks that of every start),
// makes the two dialog windows hidden and empty, makes the main window with
// every control of the form in its font (Tahoma; the three large labels at 16
// pixels, the first bold), the status pane (rich edit) with its heading and a
// green line, the logo and the help glyph drawn alpha-blended from the same
// bitmaps as the product's (ready to draw), the window's icons, looks for a
// running dock, fills the list from profiles\ beside itself, shows the window
// and runs its message loop. Sizes are the form's, scaled to the screen's DPI
// and widened where a caption needs more room, as the product's are.
// With "/owner" (a case of its own, outside the goals) every window is owned
// by a hidden application window without size that is made first and shown
// after the main window, which then carries the taskbar button, as the
// program's start-up asks of the program.
// With "/phases" it appends to phases.txt in its working folder when each
// step of its start ended (ms after the process was created), as
// bench_phases does for the program, and is measured apart from the goals.
#include <objbase.h>
#include <richedit.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "BareCommon.h"
#include "win/Resources.h"

namespace {
int dpi = 96;
HWND owner = nullptr;  // the application window, with "/owner"
int Scale(int value) { return ::MulDiv(value, dpi, 96); }

// A picture: the stored size that fits (the exact one, else the next larger,
// else the largest), drawn at the size asked.
struct BarePicture {
    HBITMAP bitmap = nullptr;
    int stored = 0;
    int size = 0;
};
BarePicture logo, help;

BarePicture LoadPicture(const int (&sizes)[4], const int (&ids)[4], int size) {
    int pick = 3;
    for (int i = 3; i >= 0; --i)
        if (sizes[i] >= size) pick = i;
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(ids[pick]), RT_BITMAP);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(::LockResource(::LoadResource(module, found)));
    void* bits = nullptr;
    HBITMAP bitmap =
        ::CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memcpy(bits, reinterpret_cast<const BYTE*>(header) + header->biSize,
                static_cast<size_t>(header->biWidth) * -header->biHeight * 4);
    return {bitmap, sizes[pick], size};
}

void DrawPicture(HDC dc, const BarePicture& picture, const RECT& frame) {
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, picture.bitmap);
    const int left = frame.left + (frame.right - frame.left - picture.size) / 2;
    const int top = frame.top + (frame.bottom - frame.top - picture.size) / 2;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, left, top, picture.size, picture.size, memory, 0, 0, picture.stored, picture.stored, blend);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

HFONT MakeFont(int height, bool bold) {
    return ::CreateFontW(-Scale(height), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS,
                         L"Tahoma");
}

// The edges are scaled, not the sizes, as the product places its controls.
HWND Make(HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style, int x, int y, int width,
          int height, int id, HFONT font, DWORD exStyle = 0) {
    HWND control = ::CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, Scale(x), Scale(y),
                                     Scale(x + width) - Scale(x), Scale(y + height) - Scale(y), parent,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

int TextWidth(HWND window, HFONT font, const wchar_t* text) {
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, font);
    RECT rect{};
    ::DrawTextW(dc, text, -1, &rect, DT_CALCRECT | DT_SINGLELINE);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return rect.right;
}

// A control's place in its parent's client area.
RECT PlaceOf(HWND control) {
    RECT place;
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void MoveAndWiden(HWND control, int move, int widen) {
    const RECT place = PlaceOf(control);
    ::SetWindowPos(control, nullptr, place.left + move, place.top, place.right - place.left + widen,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void AddLine(HWND pane, const wchar_t* line, COLORREF colour, bool automatic) {
    const LONG end = ::GetWindowTextLengthW(pane);
    CHARRANGE caret{end, end};
    ::SendMessageW(pane, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    format.dwEffects = automatic ? CFE_AUTOCOLOR : 0;
    format.crTextColor = colour;
    ::SendMessageW(pane, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    ::SendMessageW(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line));
}

int FillWithSubfolders(HWND list, const std::wstring& folder) {
    int count = 0;
    WIN32_FIND_DATAW entry{};
    UniqueFindHandle search(::FindFirstFileW((folder + L"*").c_str(), &entry));
    if (!search) return 0;
    do {
        const bool dot = entry.cFileName[0] == L'.' &&
                         (entry.cFileName[1] == 0 || (entry.cFileName[1] == L'.' && entry.cFileName[2] == 0));
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !dot) {
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.cFileName));
            ++count;
        }
    } while (::FindNextFileW(search.get(), &entry));
    return count;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWITEM) {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.CtlID == 1) {  // the logo
            ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
            DrawPicture(item.hDC, logo, item.rcItem);
        } else {  // the help button: its face, then the glyph
            RECT face = item.rcItem;
            if (HTHEME theme = ::OpenThemeData(item.hwndItem, L"BUTTON")) {
                const int state = (item.itemState & ODS_SELECTED) ? PBS_PRESSED : PBS_NORMAL;
                ::DrawThemeParentBackground(item.hwndItem, item.hDC, &face);
                ::DrawThemeBackground(theme, item.hDC, BP_PUSHBUTTON, state, &face, nullptr);
                ::CloseThemeData(theme);
            } else {
                ::DrawFrameControl(item.hDC, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
            }
            DrawPicture(item.hDC, help, item.rcItem);
        }
        return TRUE;
    }
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(HINSTANCE instance, const wchar_t* windowClass, const wchar_t* caption, int width, int height,
                HICON icon) {
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = WindowProc;
    description.hInstance = instance;
    description.hIcon = icon;
    description.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    description.lpszClassName = windowClass;
    ::RegisterClassExW(&description);
    const int outerWidth = Scale(width), outerHeight = Scale(height);
    return ::CreateWindowExW(0, windowClass, caption, WS_OVERLAPPEDWINDOW,
                             (::GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2,
                             (::GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2, outerWidth, outerHeight, owner,
                             nullptr, instance, nullptr);
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand) {
    const bool phases = ::wcsstr(commandLine, L"/phases") != nullptr;
    BareSteps steps;
    steps.Mark("main");
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    steps.Mark("COM");
    ::LoadLibraryExW(L"Msftedit.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    steps.Mark("rich_edit");
    {
        HDC screen = ::GetDC(nullptr);
        dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
    }
    HICON icon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_APPICON), IMAGE_ICON, Scale(32),
                                                 Scale(32), LR_DEFAULTCOLOR));
    HICON smallIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_APPICON), IMAGE_ICON, Scale(16),
                                                      Scale(16), LR_DEFAULTCOLOR));

    steps.Mark("icons");
    if (::wcsstr(commandLine, L"/owner")) {
        WNDCLASSEXW description{};
        description.cbSize = sizeof description;
        description.lpfnWndProc = ::DefWindowProcW;
        description.hInstance = instance;
        description.hIcon = icon;
        description.lpszClassName = L"BareApplication";
        ::RegisterClassExW(&description);
        owner = ::CreateWindowExW(0, description.lpszClassName, L"Tessarineprofilemanager",
                                  WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, nullptr);
        steps.Mark("application_window");
    }
    // The two dialogs, hidden and empty until first shown.
    MakeWindow(instance, L"BareNameDialog", L"Tessarine Profile Manager", 368, 69, icon);
    steps.Mark("name_dialog");
    MakeWindow(instance, L"BareInfoWindow", L"Tessarine Profile Manager - Info", 493, 404, icon);

    steps.Mark("info_window");
    HWND window = MakeWindow(instance, L"BareMainWindow", L"Tessarine Profile Manager", 375, 336, icon);
    steps.Mark("window");
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    HFONT font = MakeFont(11, false);
    HFONT large = MakeFont(16, false);
    HFONT largeBold = MakeFont(16, true);
    HFONT paneFont = MakeFont(9, false);
    HWND backup =
        Make(window, L"Button", L"Backup current profile", BS_PUSHBUTTON | WS_TABSTOP, 147, 8, 169, 25, 10, font);
    HWND list = Make(window, L"ListBox", L"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, 147, 56,
                     209, 81, 11, font, WS_EX_CLIENTEDGE);
    ::SendMessageW(list, LB_SETITEMHEIGHT, 0, Scale(13));
    HWND restore = Make(window, L"Button", L"Restore selected profile and start Tessarine",
                        BS_PUSHBUTTON | WS_TABSTOP, 147, 240, 209, 25, 12, font);
    HWND remove = Make(window, L"Button", L"Delete selected profile", BS_PUSHBUTTON | WS_TABSTOP, 147, 272, 209, 25,
                       13, font);
    HWND info = Make(window, L"Button", L" ", BS_OWNERDRAW | WS_TABSTOP, 323, 8, 33, 25, 2, font);
    const wchar_t* radioCaptions[] = {L"Dock Settings only", L"Dock Items and Docklets Data only",
                                      L"Complete Profile"};
    HWND radios[3];
    for (int i = 0; i < 3; ++i)
        radios[i] = Make(window, L"Button", radioCaptions[i],
                         BS_AUTORADIOBUTTON | (i == 0 ? WS_TABSTOP | WS_GROUP : 0), 155, 158 + 23 * i, 199, 23,
                         14 + i, font);
    ::SendMessageW(radios[0], BM_SETCHECK, BST_CHECKED, 0);
    HWND frame = Make(window, L"Button", L"Restore options   ", BS_GROUPBOX | WS_GROUP, 147, 144, 209, 89, 17, font);
    steps.Mark("controls");
    HWND pane = Make(window, MSFTEDIT_CLASS, L"",
                     ES_MULTILINE | ES_READONLY | ES_NOHIDESEL | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, 8, 224, 129,
                     73, 18, paneFont, WS_EX_CLIENTEDGE);
    steps.Mark("status_pane");
    // The labels are as wide as their texts where the form makes them narrower.
    struct {
        HWND label;
        HFONT font;
    } labels[] = {
        {Make(window, L"Static", L"Backups:", SS_LEFT | SS_NOPREFIX, 147, 40, 43, 13, 19, font), font},
        {Make(window, L"Static", L"Tessarine", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 8, 144, 124, 19, 20, largeBold),
         largeBold},
        {Make(window, L"Static", L"Profile Manager", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 8, 168, 110, 19, 21, large),
         large},
        {Make(window, L"Static", L"v2.3", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 8, 192, 31, 19, 22, large), large}};
    for (const auto& [label, labelFont] : labels) {
        wchar_t text[32];
        ::GetWindowTextW(label, text, 32);
        const RECT place = PlaceOf(label);
        MoveAndWiden(label, 0, std::max<int>(0, TextWidth(window, labelFont, text) - (place.right - place.left)));
    }
    Make(window, L"Static", L"", SS_OWNERDRAW, 8, 8, 121, 121, 1, font);
    steps.Mark("labels");
    // Where a caption needs more room in its font than the form gives it,
    // the right-hand column widens by the largest shortfall, the help button
    // moves along its right edge and the window grows as much, never wider
    // than the work area: the product's measures, a push button's ideal size
    // and a radio button's mark, half a digit and its caption.
    int shortfall = 0;
    for (HWND button : {backup, restore, remove}) {
        SIZE ideal{};
        const RECT place = PlaceOf(button);
        if (::SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)))
            shortfall = std::max<int>(shortfall, ideal.cx - (place.right - place.left));
    }
    const int markAndGap = ::GetSystemMetrics(SM_CXMENUCHECK) + TextWidth(window, font, L"0") / 2;
    for (int i = 0; i < 3; ++i) {
        const RECT place = PlaceOf(radios[i]);
        shortfall = std::max<int>(shortfall, markAndGap + TextWidth(window, font, radioCaptions[i]) -
                                                 (place.right - place.left));
    }
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int growth = std::clamp(shortfall, 0, std::max(0, static_cast<int>(work.right - work.left) - Scale(375)));
    if (growth) {
        for (HWND control : {backup, list, restore, remove, radios[0], radios[1], radios[2], frame})
            MoveAndWiden(control, 0, growth);
        MoveAndWiden(info, growth, 0);
        RECT outer;
        ::GetWindowRect(window, &outer);
        const int width = outer.right - outer.left + growth;
        ::SetWindowPos(window, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2, outer.top, width,
                       outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    steps.Mark("widened");
    logo = LoadPicture({128, 160, 192, 256}, {IDB_LOGO, IDB_LOGO_160, IDB_LOGO_192, IDB_LOGO_256}, Scale(128));
    help = LoadPicture({18, 23, 27, 36}, {IDB_HELP, IDB_HELP_23, IDB_HELP_27, IDB_HELP_36}, Scale(18));

    steps.Mark("pictures");
    ::SendMessageW(pane, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    AddLine(pane, L"Status-messages:\r\n", 0, true);
    steps.Mark("status_heading");
    if (BareDockRuns()) {
        ::MessageBoxW(window, L"Tessarine is currently running. Please close it, then start Profile Manager again!",
                      L"Tessarineprofilemanager", MB_OK);
        return 0;
    }
    steps.Mark("dock_check");
    const int count = FillWithSubfolders(list, BareOwnFolder() + L"profiles\\");
    AddLine(pane, (L"* " + std::to_wstring(count) + L" Backups loaded.\r\n").c_str(), RGB(0, 128, 0), false);

    steps.Mark("list");
    ::ShowWindow(window, showCommand);
    steps.Mark("shown");
    ::SetFocus(backup);
    steps.Mark("focus");
    ::UpdateWindow(window);
    steps.Mark("painted");
    if (owner) {
        ::ShowWindow(owner, SW_SHOWNOACTIVATE);
        steps.Mark("application_window_shown");
    }
    steps.Mark("message_loop");
    if (phases) steps.Write("bare-before-loop");
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (::IsDialogMessageW(window, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
