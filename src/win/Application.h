#pragma once
// The application object: what the windows rely on from their platform.
// It owns the title, the program's arguments, the hidden application window
// that carries the taskbar button and owns the windows, the show-at-start
// flag, the message loop, the termination request, the message box and the
// unhandled-error box. It knows the windows only as TopWindow.
#include <windows.h>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "win/TopWindow.h"

class Application {
public:
    static Application& Instance();

    // Initialises COM for this thread (single-threaded apartment) and the
    // rich-edit library, and creates the hidden application window. Call
    // once, before any window is created. (The common controls wait for the
    // first window that is shown.)
    void Initialize(HINSTANCE instance);
    HINSTANCE Module() const noexcept { return instance_; }

    const std::wstring& Title() const noexcept { return title_; }
    // The program's arguments as the command line gives them; element 0 is
    // the program's own path.
    const std::vector<std::wstring>& Arguments() const noexcept { return arguments_; }
    // The hidden application window: owner of every window and of the dock start.
    HWND Handle() const noexcept { return window_; }

    // Every top-level window says here that it exists, and goes again when it
    // is destroyed, so that the message loop can hand it its keys.
    void AddWindow(TopWindow& window);
    void RemoveWindow(const TopWindow& window) noexcept;
    // Show the main window when the message loop starts.
    bool showMainWindow = false;
    void SetMainWindow(TopWindow* window) noexcept { mainWindow_ = window; }
    bool IsMainWindow(const TopWindow& window) const noexcept { return mainWindow_ == &window; }

    // Runs the message loop until the quit message; returns its exit code.
    int Run(int showCommand);
    // Posts the quit message: the running code goes on to its end, and Run
    // returns exitCode, which becomes the program's.
    void Terminate(int exitCode = 0);

    // Takes one message from the queue and handles it. False when it was the
    // quit message, which is posted again, so that each loop up to the
    // outermost one ends in turn.
    bool PumpMessage();

    // The program's message box: title as caption, no icon, one OK button,
    // the program's windows disabled while it is up.
    void ShowMessage(std::wstring_view text);
    // The same box above every other window, for what a run without a window
    // must tell although other programs are opening at the same time.
    void ShowMessageInFront(std::wstring_view text);
    // The program's question: title as caption, no icon, the buttons Yes and
    // No, the program's windows disabled while it is up. True for Yes.
    bool AskYesNo(std::wstring_view text);
    // The unhandled-error box: stop icon, OK, the title as caption.
    void ShowException(const std::exception& error);
    void ShowException(std::wstring_view message);

private:
    Application() = default;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool TranslateKey(MSG& message);
    bool MainWindowVisible() const;
    int ShowBox(std::wstring_view text, UINT style) const;

    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    std::wstring title_;
    std::vector<std::wstring> arguments_;
    std::vector<TopWindow*> windows_;
    TopWindow* mainWindow_ = nullptr;
    int exitCode_ = 0;
};

// Runs body and shows any C++ exception it throws in the unhandled-error box;
// the program goes on. Every window procedure goes through this so that no
// exception unwinds through Windows' own frames.
template <typename Body>
void GuardHandler(Body&& body) noexcept {
    try {
        body();
    } catch (const std::exception& error) {
        Application::Instance().ShowException(error);
    } catch (...) {
        Application::Instance().ShowException(L"Unknown error");
    }
}
