#include "win/Form.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "common/TopDownBitmap.h"
#include "common/StartSteps.h"
#include "common/WindowText.h"
#include "win/Application.h"
#include "win/CommonControls.h"
#include "win/Dpi.h"
#include "win/Resources.h"

namespace {
constexpr wchar_t kFaceName[] = L"Tahoma";

void RegisterFormClass(const wchar_t* name, WNDPROC procedure) {
    HINSTANCE instance = Application::Instance().Module();
    WNDCLASSEXW windowClass{};
    if (::GetClassInfoExW(instance, name, &windowClass)) return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    // The icons themselves are set per window, at the sizes of its DPI.
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    ::RegisterClassExW(&windowClass);
}

// The width of the work area of the screen the window is on: no window
// grows wider than that.
int WorkAreaWidth(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return 0;
    return monitor.rcWork.right - monitor.rcWork.left;
}

// Where a window of this outer size lies centred on the desktop's work area.
POINT CentredOnDesktop(SIZE outer) {
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return {work.left + (work.right - work.left - outer.cx) / 2, work.top + (work.bottom - work.top - outer.cy) / 2};
}

bool IsOurChild(HWND window, HWND child) { return child && ::IsChild(window, child); }

// Disables every visible and enabled window of this thread but the one
// shown modally, and lists them to be enabled again. The enumeration runs in
// Windows' own frames, which no exception may cross: a list that cannot grow
// ends it.
void DisableOtherWindows(HWND modal, std::vector<HWND>& disabled) {
    std::vector<HWND> windows;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM context) noexcept -> BOOL {
            try {
                reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
                return TRUE;
            } catch (...) {
                return FALSE;
            }
        },
        reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        if (window == modal || !::IsWindowVisible(window) || !::IsWindowEnabled(window)) continue;
        ::EnableWindow(window, FALSE);
        disabled.push_back(window);
    }
}

// How much ink a text takes in a font: its dark pixels, drawn black on white.
int InkOf(HDC reference, HFONT font, std::wstring_view text) {
    MemoryDC dc(reference);
    SelectObjectGuard selectFont(dc.get(), font);
    RECT rect{};
    ::DrawTextW(dc.get(), text.data(), static_cast<int>(text.size()), &rect,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    void* bits = nullptr;
    const UniqueBitmap bitmap = TopDownBitmap(rect.right + 1, rect.bottom + 1, bits);
    if (!bitmap) return 0;
    SelectObjectGuard selectBitmap(dc.get(), bitmap.get());
    ::PatBlt(dc.get(), 0, 0, rect.right + 1, rect.bottom + 1, WHITENESS);
    ::SetTextColor(dc.get(), RGB(0, 0, 0));
    ::SetBkMode(dc.get(), TRANSPARENT);
    ::DrawTextW(dc.get(), text.data(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_NOPREFIX);
    ::GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    const size_t count = static_cast<size_t>(rect.right + 1) * static_cast<size_t>(rect.bottom + 1);
    return static_cast<int>(std::count_if(pixels, pixels + count, [](DWORD pixel) {
        return (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel)) < 3 * 128;
    }));
}

// A label whose bold face draws with no more ink than the regular one
// (Wine's own Tahoma Bold has the regular face's outlines and only bold
// spacing) is drawn with its strokes widened by a pixel, as GDI emboldens a
// face that has no bold of its own: the text a second time, one pixel to the
// right. The subclass's data says whether the label needs it at its font's
// size.
LRESULT CALLBACK WidenedStrokesProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR widen) {
    if (message != WM_PAINT || !widen) return DefaultSubclassProcedure(label, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(label, &paint);
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
    SelectObjectGuard selectFont(dc, font);
    // The parent's colours and background, as for the label's own painting.
    auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(::GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label)));
    RECT client;
    ::GetClientRect(label, &client);
    ::FillRect(dc, &client, brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
    ::SetBkMode(dc, TRANSPARENT);
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(label, GWL_STYLE));
    UINT format = DT_LEFT | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
    if ((style & SS_TYPEMASK) == SS_LEFT) format |= DT_WORDBREAK;
    const std::wstring text = WindowText(label);
    for (int offset : {0, 1}) {
        RECT place = client;
        ::OffsetRect(&place, offset, 0);
        ::DrawTextW(dc, text.c_str(), -1, &place, format);
    }
    ::EndPaint(label, &paint);
    return 0;
}

LRESULT CALLBACK TabPassingProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    LRESULT result = DefaultSubclassProcedure(control, message, wParam, lParam);
    if (message == WM_GETDLGCODE) {
        result &= ~DLGC_WANTTAB;
        // Multi-line controls ask for every key; Tab they give up.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key && (key->message == WM_KEYDOWN || key->message == WM_CHAR) && key->wParam == VK_TAB)
            result &= ~DLGC_WANTALLKEYS;
    }
    return result;
}
}  // namespace

void Form::PassTabOn(HWND textControl) { Subclass(textControl, TabPassingProc, 0x7AB); }

Form::Form(const FormSpec& spec, std::span<const ControlSpec> controls) : spec_(spec), controls_(controls) {}

Form::~Form() {
    Application::Instance().RemoveWindow(*this);
    if (window_) ::DestroyWindow(window_);
}

HFONT Form::Font(FontSpec spec) {
    if (spec.height == 0) spec = {spec_.font.height, spec.bold || spec_.font.bold};
    auto found = fonts_.find(spec);
    if (found != fonts_.end()) return found->second.get();
    // Negative heights ask for the character height, which is how the
    // window's fonts are given.
    HFONT font = ::CreateFontW(-Scale(spec.height), 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                               DEFAULT_PITCH | FF_SWISS, kFaceName);
    fonts_.emplace(spec, UniqueFont(font));
    return font;
}

void Form::Create() {
    RegisterFormClass(spec_.windowClass, &Form::WindowProc);
    Application& app = Application::Instance();
    ::CreateWindowExW(0, spec_.windowClass, spec_.caption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 0, 0,
                      app.Handle(), nullptr, app.Module(), this);
    if (!window_) throw std::runtime_error("The window could not be created");
    StepEnded("window");
    app.AddWindow(*this);
    dpi_ = WindowDpi(window_);
    // The status pane and whatever else is made with the window lie at
    // their table places from the start, as the others will.
    const FormLayout table = LayOutForm(spec_, controls_, dpi_, {}, 0);
    // The window's size, the other controls, their fonts and places, and the
    // icons wait for the first showing: a window that is never shown (all of
    // them in auto mode) never pays for them.
    MakeControls(true, &table);
    StepEnded("controls made with the window");
    FormCreate();
}

void Form::MakeControls(bool withWindow, const FormLayout* places) {
    HWND previous = nullptr;
    for (size_t index = 0; index < controls_.size(); ++index) {
        const ControlSpec& control = controls_[index];
        HWND child = Control(control.id);
        if (!child && control.madeWithWindow == withWindow) {
            const RECT place = places ? places->controls[index] : RECT{};
            child = ::CreateWindowExW(control.exStyle, control.className, control.text,
                                      WS_CHILD | WS_VISIBLE | control.style, place.left, place.top,
                                      place.right - place.left, place.bottom - place.top, window_,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                                      Application::Instance().Module(), nullptr);
        }
        if (!child) continue;
        // The tab order is the order of the controls among their siblings,
        // which must be that of the table, whenever each was made. A new
        // control goes behind its siblings, so those made in the table's
        // order are in place already; one made with the window, before
        // those ahead of it, is moved.
        if (::GetWindow(child, GW_HWNDPREV) != previous)
            ::SetWindowPos(child, previous ? previous : HWND_TOP, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = child;
    }
}

void Form::PrepareForShowing() {
    if (prepared_) return;
    prepared_ = true;
    LoadCommonControls();
    StepEnded("common controls");
    // Made where the table puts them, so that only what a wider text moves
    // is moved again.
    const FormLayout table = LayOutForm(spec_, controls_, dpi_, {}, 0);
    MakeControls(false, &table);
    StepEnded("controls made");
    PlaceControls(table);
    SetIcons();
    StepEnded("icons");
    OnPrepareForShowing();
    StepEnded("prepared for showing");
}

void Form::SetIcons() {
    const HINSTANCE module = Application::Instance().Module();
    bigIcon_.reset(LoadIconScaledDown(module, IDI_APPICON, SystemMetricForDpi(SM_CXICON, dpi_)));
    smallIcon_.reset(LoadIconScaledDown(module, IDI_APPICON, SystemMetricForDpi(SM_CXSMICON, dpi_)));
    // The small one first: given the large one alone, Wine's window manager
    // link makes a small one from it, only to have it replaced.
    ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
}

void Form::PlaceControls(const FormLayout& table) {
    // A hidden window (the first showing) has nothing to redraw.
    const BOOL redraw = ::IsWindowVisible(window_);
    widenedLabels_.clear();
    for (const ControlSpec& control : controls_)
        if (HWND child = Control(control.id)) {
            ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(Font(control.font)), redraw);
            if (IsLabel(control) && IsBold(control.font)) {
                const bool widen = NeedsWidenedStrokes(control);
                if (widen) widenedLabels_.push_back(control.id);
                Subclass(child, WidenedStrokesProc, 0xB01D, widen ? 1 : 0);
            }
        }
    StepEnded("fonts");
    // A text field's margins are measured at its table size, so every
    // control is placed there first.
    PlaceChildren(table);
    MeasuredWidths measured;
    for (const ControlSpec& control : controls_)
        if (const int width = MeasuredWidth(control)) measured[control.id] = width;
    StepEnded("texts measured");
    Place(LayOutForm(spec_, controls_, dpi_, measured, WorkAreaWidth(window_)));
    StepEnded("placed");
}

void Form::Place(const FormLayout& layout) {
    RECT outer;
    ::GetWindowRect(window_, &outer);
    // Before the first showing the window is centred at its new size in the
    // same move; later it keeps its place.
    const POINT at = shownBefore_ ? POINT{outer.left, outer.top} : CentredOnDesktop(layout.window);
    if (outer.right - outer.left != layout.window.cx || outer.bottom - outer.top != layout.window.cy ||
        outer.left != at.x || outer.top != at.y)
        ::SetWindowPos(window_, nullptr, at.x, at.y, layout.window.cx, layout.window.cy,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceChildren(layout);
}

void Form::PlaceChildren(const FormLayout& layout) {
    for (size_t index = 0; index < controls_.size(); ++index) {
        HWND child = Control(controls_[index].id);
        if (!child) continue;
        // Each move costs a round to the window manager; a control already
        // in its place is left there.
        const RECT& place = layout.controls[index];
        RECT now;
        ::GetWindowRect(child, &now);
        ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&now), 2);
        if (::EqualRect(&now, &place)) continue;
        ::SetWindowPos(child, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int Form::MeasuredWidth(const ControlSpec& control) {
    HWND child = Control(control.id);
    if (!child) return 0;
    if (IsLabel(control)) {
        const int width = TextWidth(control.font, control.text, (control.style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
        // The second stroke of a widened label reaches one pixel further.
        return std::ranges::find(widenedLabels_, control.id) != widenedLabels_.end() ? width + 1 : width;
    }
    const auto& column = spec_.column;
    if (std::ranges::find(column.widening, control.id) == column.widening.end() &&
        std::ranges::find(column.atRightEdge, control.id) == column.atRightEdge.end())
        return 0;
    if (::lstrcmpiW(control.className, WC_BUTTONW) == 0) {
        switch (control.style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: {
            // The button's own answer: its caption in its font, with the
            // margins and the frame it draws around it. The common controls
            // 6, which the manifest names, always give it; a button that did
            // not would keep the table's width.
            SIZE ideal{};
            return ::SendMessageW(child, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)) ? ideal.cx : 0;
        }
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
            // The mark, a gap of half a digit's width, and the caption, as
            // the button lays them out.
            const int mark = SystemMetricForDpi(SM_CXMENUCHECK, dpi_);
            return mark + TextWidth(control.font, L"0", 0) / 2 + TextWidth(control.font, control.text, 0);
        }
        }
        return 0;
    }
    if (::lstrcmpiW(control.className, WC_EDITW) == 0 && (control.style & ES_MULTILINE) &&
        !(control.style & ES_AUTOHSCROLL)) {
        // A multi-line field wraps a line wider than its text's rectangle;
        // each line of its own text should fit whole.
        RECT textRect{};
        ::SendMessageW(child, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&textRect));
        RECT outer;
        ::GetWindowRect(child, &outer);
        const int around = (outer.right - outer.left) - (textRect.right - textRect.left);
        int widest = 0;
        std::wstring_view rest = control.text;
        while (!rest.empty()) {
            const size_t end = rest.find(L"\r\n");
            widest = std::max(widest, TextWidth(control.font, rest.substr(0, end), DT_NOPREFIX | DT_EXPANDTABS));
            rest = end == std::wstring_view::npos ? std::wstring_view{} : rest.substr(end + 2);
        }
        return widest + around;
    }
    return 0;
}

bool Form::IsBold(FontSpec font) const noexcept { return font.bold || spec_.font.bold; }

bool Form::NeedsWidenedStrokes(const ControlSpec& label) {
    const int height = label.font.height ? label.font.height : spec_.font.height;
    WindowDC dc(window_);
    return InkOf(dc.get(), Font({height, true}), label.text) <= InkOf(dc.get(), Font({height, false}), label.text);
}

int Form::TextWidth(FontSpec font, std::wstring_view text, UINT format) {
    if (text.empty()) return 0;
    WindowDC dc(window_);
    SelectObjectGuard selectFont(dc.get(), Font(font));
    RECT rect{};
    ::DrawTextW(dc.get(), text.data(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_SINGLELINE | format);
    return rect.right;
}

void Form::CentreOnDesktop() {
    RECT outer;
    ::GetWindowRect(window_, &outer);
    const POINT at = CentredOnDesktop({outer.right - outer.left, outer.bottom - outer.top});
    if (outer.left != at.x || outer.top != at.y)
        ::SetWindowPos(window_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::FocusFirstTabStop() {
    for (const ControlSpec& control : controls_) {
        HWND child = Control(control.id);
        if (child && (control.style & WS_TABSTOP) && ::IsWindowEnabled(child) && ::IsWindowVisible(child)) {
            ::SetFocus(child);
            return;
        }
    }
}

void Form::Show() {
    if (::IsWindowVisible(window_)) {
        ::SetForegroundWindow(window_);
        return;
    }
    PrepareForShowing();
    FormShow();
    if (!shownBefore_) CentreOnDesktop();
    StepEnded("centred");
    ::ShowWindow(window_, SW_SHOW);
    StepEnded("shown");
    ::SetForegroundWindow(window_);
    if (!shownBefore_ || !IsOurChild(window_, lastFocus_) || !::IsWindowEnabled(lastFocus_))
        FocusFirstTabStop();
    else
        ::SetFocus(lastFocus_);
    StepEnded("focus");
    shownBefore_ = true;
}

int Form::ShowModal() {
    Application& app = Application::Instance();
    HWND previouslyActive = ::GetActiveWindow();
    std::vector<HWND> disabled;
    DisableOtherWindows(window_, disabled);

    modal_ = true;
    modalResult_ = mrNone;
    Show();
    while (modalResult_ == mrNone && ::IsWindow(window_))
        if (!app.PumpMessage()) break;  // the quit message is kept for the outer loop

    HWND focus = ::GetFocus();
    if (IsOurChild(window_, focus)) lastFocus_ = focus;
    // The owner is enabled before the window is hidden, so that Windows hands
    // the activation back to it and not to another program.
    for (HWND window : disabled)
        if (::IsWindow(window)) ::EnableWindow(window, TRUE);
    ::ShowWindow(window_, SW_HIDE);
    modal_ = false;
    if (previouslyActive && ::IsWindow(previouslyActive)) ::SetActiveWindow(previouslyActive);
    return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void Form::OnClose() {
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    ::ShowWindow(window_, SW_HIDE);
    if (Application::Instance().IsMainWindow(*this)) Application::Instance().Terminate();
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return ::DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    bool handled = false;
    GuardHandler([&] {
        result = form->HandleMessage(message, wParam, lParam);
        handled = true;
    });
    // A handler that failed has shown its error; the message still gets the
    // default treatment so that the window keeps working.
    if (!handled) result = ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->window_ = nullptr;
    }
    return result;
}

HBRUSH Form::OnCtlColorStatic(HDC dc, HWND) {
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    return ::GetSysColorBrush(COLOR_BTNFACE);
}

bool Form::NoDefaultButtons(const MSG& key, std::initializer_list<int> pushButtons) const {
    const bool pressedOrTyped = key.message == WM_KEYDOWN || key.message == WM_CHAR;
    // Left to the dialog manager, Escape would close a window from a
    // multi-line field.
    if (pressedOrTyped && key.wParam == VK_ESCAPE) return true;
    if (key.message != WM_KEYDOWN || key.wParam != VK_RETURN) return false;
    const HWND focus = ::GetFocus();
    const int id = IsOurChild(window_, focus) ? ::GetDlgCtrlID(focus) : 0;
    if (std::find(pushButtons.begin(), pushButtons.end(), id) == pushButtons.end()) return false;
    ::SendMessageW(focus, BM_CLICK, 0, 0);
    return true;
}

bool Form::TranslateKey(MSG& message) {
    return OnDialogKey(message) || ::IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (lParam) OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return reinterpret_cast<LRESULT>(OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_CONTEXTMENU: {
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (OnContextMenu(reinterpret_cast<HWND>(wParam), at)) return 0;
        break;
    }
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), HIWORD(lParam) != 0);
        break;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of its own commands.
        if (OnSysCommand(static_cast<UINT>(wParam & 0xFFF0))) return 0;
        break;
    case WM_DRAWITEM:
        if (OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
        break;
    case WM_PRINTCLIENT: {
        // Themed controls ask for the window's background behind them.
        RECT client;
        ::GetClientRect(window_, &client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, ::GetSysColorBrush(COLOR_BTNFACE));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = ::GetFocus();
            if (IsOurChild(window_, focus)) lastFocus_ = focus;
        } else if (IsOurChild(window_, lastFocus_) && ::IsWindowVisible(window_)) {
            ::SetFocus(lastFocus_);
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        if (!prepared_) return 0;  // the first showing places everything for the new DPI
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        // The controls still use the old fonts until PlaceControls gives
        // them new ones; only then may the old ones go.
        auto oldFonts = std::move(fonts_);
        fonts_.clear();
        PlaceControls(LayOutForm(spec_, controls_, dpi_, {}, 0));
        SetIcons();
        OnDpiChanged();
        ::InvalidateRect(window_, nullptr, TRUE);
        return 0;
    }
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}
