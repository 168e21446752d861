#include "app/Application.h"

#include <objbase.h>
#include <commctrl.h>

#include "app/AppTitle.h"
#include "app/Form.h"
#include "app/Resources.h"
#include "common/OwnPath.h"
#include "common/Text.h"

namespace {
constexpr wchar_t kApplicationClass[] = L"TessarineProfileManagerApplication";

bool IsPushButton(HWND window) {
    wchar_t name[16];
    if (!window || !::GetClassNameW(window, name, 16) || ::lstrcmpiW(name, L"Button") != 0) return false;
    const LONG_PTR type = ::GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK;
    // Owner-drawn buttons are push buttons with a face of their own (the
    // help button with its glyph).
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}
}  // namespace

Application& Application::Instance() {
    static Application application;
    return application;
}

void Application::Initialize(HINSTANCE instance) {
    instance_ = instance;
    // The shell's file operations and ShellExecute want a single-threaded
    // apartment on the thread that calls them.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    ::LoadLibraryW(L"Msftedit.dll");  // the rich-edit status pane; kept loaded for the program's life
    title_ = ApplicationTitle(OwnExecutablePath());

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Application::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_APPICON));
    windowClass.lpszClassName = kApplicationClass;
    ::RegisterClassExW(&windowClass);
    // A window without size that carries the taskbar button with the title
    // and owns the forms; it is shown only together with the main form.
    window_ = ::CreateWindowExW(0, kApplicationClass, title_.c_str(),
                                WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                                nullptr, nullptr, instance, nullptr);
}

LRESULT CALLBACK Application::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    bool handled = false;
    GuardHandler([&] {
        Application& app = Application::Instance();
        switch (message) {
        case WM_ACTIVATE:
        case WM_SETFOCUS:
            // Clicking the taskbar button activates this window; the user
            // means the main form (or the modal window above it).
            if (message == WM_SETFOCUS || LOWORD(wParam) != WA_INACTIVE) {
                if (app.mainForm_ && ::IsWindowVisible(app.mainForm_->Handle())) {
                    HWND popup = ::GetLastActivePopup(window);
                    ::SetActiveWindow(popup != window ? popup : app.mainForm_->Handle());
                    handled = true;
                }
            }
            break;
        case WM_CLOSE:
            app.Terminate();
            handled = true;
            break;
        }
    });
    return handled ? result : ::DefWindowProcW(window, message, wParam, lParam);
}

void Application::Terminate() {
    terminated_ = true;
    ::PostQuitMessage(0);
}

bool Application::PreTranslate(MSG& message) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
    if (!Form::FromHandle(root)) return false;
    // No form has a cancel button, and Escape does nothing anywhere; left to
    // the dialog manager it would close a window from a multi-line field.
    if ((message.message == WM_KEYDOWN || message.message == WM_CHAR) && message.wParam == VK_ESCAPE) return true;
    // No form has a default button either: Enter presses the button that has
    // the focus and nothing else.
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && IsPushButton(::GetFocus())) {
        ::SendMessageW(::GetFocus(), BM_CLICK, 0, 0);
        return true;
    }
    // Tab, the arrow keys in the radio group and the mnemonics.
    return ::IsDialogMessageW(root, &message) != FALSE;
}

bool Application::ProcessMessage() {
    MSG message;
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        ::PostQuitMessage(static_cast<int>(message.wParam));
        return false;
    }
    if (!PreTranslate(message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return true;
}

int Application::Run(int showCommand) {
    if (showMainForm && mainForm_ && !::IsWindowVisible(mainForm_->Handle())) {
        GuardHandler([&] {
            if (showCommand == SW_SHOWMINNOACTIVE) {
                ::ShowWindow(window_, SW_SHOWMINNOACTIVE);
            } else {
                mainForm_->Show();
                if (showCommand == SW_SHOWMAXIMIZED) ::ShowWindow(mainForm_->Handle(), SW_SHOWMAXIMIZED);
            }
        });
    }
    if (mainForm_ && ::IsWindowVisible(mainForm_->Handle())) ::ShowWindow(window_, SW_SHOWNOACTIVATE);
    MSG message{};
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        if (!PreTranslate(message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

void Application::ShowMessage(std::wstring_view text) {
    // Task-modal with no owner: centred on the screen, every window of the
    // program disabled while it is up, and visible in auto mode, where no
    // window is shown.
    ::MessageBoxW(nullptr, std::wstring(text).c_str(), title_.c_str(), MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
}

void Application::ShowException(const std::exception& error) { ShowException(WideFromUtf8(error.what())); }

void Application::ShowException(std::wstring_view message) {
    ::MessageBoxW(nullptr, ErrorBoxText(std::wstring(message)).c_str(), title_.c_str(),
                  MB_OK | MB_ICONSTOP | MB_TASKMODAL | MB_SETFOREGROUND);
}
