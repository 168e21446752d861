#pragma once
// The application object: what the windows rely on from their platform.
// It owns the title, the hidden application window that carries the taskbar
// button and owns the windows, the show-at-start flag, the message loop with
// its keyboard handling, the termination request, the message box and the
// unhandled-error box.
#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

class Form;

class Application {
public:
    static Application& Instance();

    // Initialises COM for this thread (single-threaded apartment), the common
    // controls and the rich-edit library, and creates the hidden application
    // window. Call once, before any form is created.
    void Initialize(HINSTANCE instance);
    HINSTANCE Module() const noexcept { return instance_; }

    const std::wstring& Title() const noexcept { return title_; }
    // The hidden application window: owner of every form and of the dock start.
    HWND Handle() const noexcept { return window_; }

    // Show the main form when the message loop starts.
    bool showMainForm = false;
    void SetMainForm(Form* form) noexcept { mainForm_ = form; }
    Form* MainForm() const noexcept { return mainForm_; }

    // Runs the message loop until the quit message; returns its exit code.
    int Run(int showCommand);
    // Posts the quit message: the running code goes on to its end.
    void Terminate();
    bool Terminated() const noexcept { return terminated_; }

    // One message taken from the queue and handled; false when it was the
    // quit message (which is put back for the outer loop).
    bool ProcessMessage();

    // The program's message box: title as caption, no icon, one OK button,
    // the program's windows disabled while it is up.
    void ShowMessage(std::wstring_view text);
    // The unhandled-error box: stop icon, OK, the title as caption.
    void ShowException(const std::exception& error);
    void ShowException(std::wstring_view message);

private:
    Application() = default;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool PreTranslate(MSG& message);

    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    std::wstring title_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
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
