#include "win/Application.h"

#include <objbase.h>

#include <algorithm>

#include "common/CommandLine.h"
#include "common/OwnPath.h"
#include "common/StartSteps.h"
#include "common/SystemLibrary.h"
#include "common/Text.h"
#include "win/AppTitle.h"
#include "win/Resources.h"

namespace {
constexpr wchar_t kApplicationClass[] = L"TessarineProfileManagerApplication";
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
    StepEnded("COM");
    LoadSystemLibrary(L"Msftedit.dll");  // the rich-edit status pane; kept loaded for the program's life
    StepEnded("rich edit");
    title_ = ApplicationTitle(OwnExecutablePath());
    arguments_ = SplitArguments(::GetCommandLineW());

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Application::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_APPICON));
    windowClass.lpszClassName = kApplicationClass;
    ::RegisterClassExW(&windowClass);
    // A window without size that carries the taskbar button with the title
    // and owns the windows; it is shown only together with the main window.
    window_ = ::CreateWindowExW(0, kApplicationClass, title_.c_str(),
                                WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                                nullptr, nullptr, instance, nullptr);
}

void Application::AddWindow(TopWindow& window) { windows_.push_back(&window); }

void Application::RemoveWindow(const TopWindow& window) noexcept {
    std::erase(windows_, &window);
    if (mainWindow_ == &window) mainWindow_ = nullptr;
}

bool Application::MainWindowVisible() const { return mainWindow_ && ::IsWindowVisible(mainWindow_->Handle()); }

LRESULT CALLBACK Application::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    GuardHandler([&] {
        Application& app = Application::Instance();
        switch (message) {
        case WM_ACTIVATE:
        case WM_SETFOCUS:
            // Clicking the taskbar button activates this window; the user
            // means the main window (or the modal window above it).
            if ((message == WM_SETFOCUS || LOWORD(wParam) != WA_INACTIVE) && app.MainWindowVisible()) {
                HWND popup = ::GetLastActivePopup(window);
                ::SetActiveWindow(popup != window ? popup : app.mainWindow_->Handle());
                handled = true;
            }
            break;
        case WM_CLOSE:
            app.Terminate();
            handled = true;
            break;
        }
    });
    return handled ? 0 : ::DefWindowProcW(window, message, wParam, lParam);
}

void Application::Terminate(int exitCode) { ::PostQuitMessage(exitCode); }

bool Application::TranslateKey(MSG& message) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    const HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
    const auto owner = std::find_if(windows_.begin(), windows_.end(),
                                    [&](const TopWindow* window) { return window->Handle() == root; });
    return owner != windows_.end() && (*owner)->TranslateKey(message);
}

bool Application::PumpMessage() {
    MSG message;
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        if (got == 0) exitCode_ = static_cast<int>(message.wParam);
        ::PostQuitMessage(exitCode_);
        return false;
    }
    if (!TranslateKey(message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return true;
}

int Application::Run(int showCommand) {
    if (showMainWindow && mainWindow_ && !MainWindowVisible()) {
        GuardHandler([&] {
            if (showCommand == SW_SHOWMINNOACTIVE) {
                ::ShowWindow(window_, SW_SHOWMINNOACTIVE);
            } else {
                mainWindow_->Show();
                if (showCommand == SW_SHOWMAXIMIZED) ::ShowWindow(mainWindow_->Handle(), SW_SHOWMAXIMIZED);
            }
        });
    }
    if (MainWindowVisible()) ::ShowWindow(window_, SW_SHOWNOACTIVATE);
    StepEnded("message loop");
    while (PumpMessage()) {
    }
    return exitCode_;
}

int Application::ShowBox(std::wstring_view text, UINT style) const {
    return ::MessageBoxW(nullptr, std::wstring(text).c_str(), title_.c_str(), style | MB_SETFOREGROUND);
}

// Task-modal with no owner: centred on the screen, every window of the
// program disabled while it is up, and visible in auto mode, where no window
// is shown.
void Application::ShowMessage(std::wstring_view text) { ShowBox(text, MB_OK | MB_TASKMODAL); }

void Application::ShowMessageInFront(std::wstring_view text) {
    // Windows gives the foreground only to the program the user last worked
    // with; at log-in that is the dock or whatever else opens then, and
    // MB_SETFOREGROUND alone is refused for a program started in the
    // background, leaving the box behind their windows. A system-modal box
    // is Windows' own kind for a box that must be seen anyway: it is made
    // topmost, above every window that is not topmost itself, whoever has
    // the foreground. (MB_TOPMOST says the same on Windows, but Wine ignores
    // it.) No window of ours is up to be disabled, so the task-modal kind
    // would add nothing.
    ShowBox(text, MB_OK | MB_SYSTEMMODAL);
}

bool Application::AskYesNo(std::wstring_view text) { return ShowBox(text, MB_YESNO | MB_TASKMODAL) == IDYES; }

void Application::ShowException(const std::exception& error) { ShowException(WideFromUtf8(error.what())); }

void Application::ShowException(std::wstring_view message) {
    ::MessageBoxW(nullptr, ErrorBoxText(std::wstring(message)).c_str(), title_.c_str(),
                  MB_OK | MB_ICONSTOP | MB_TASKMODAL | MB_SETFOREGROUND);
}
