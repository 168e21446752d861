#pragma once
// The status log: coloured one-line messages in a read-only rich-text pane.
// Each line is "* " and the message, ended by a line break, in its writer's
// colour; after each write the pane shows its newest line.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

inline constexpr COLORREF kErrorColour = RGB(255, 0, 0);    // red
inline constexpr COLORREF kSuccessColour = RGB(0, 128, 0);  // green
inline constexpr COLORREF kNoticeColour = RGB(128, 128, 0); // olive

class StatusLog {
public:
    StatusLog() = default;
    // Takes the rich-edit pane; lifts its text limit so that writing a line
    // never fails, however long the session.
    void Attach(HWND pane);
    HWND Pane() const noexcept { return pane_; }

    // Clears the pane and writes the heading "Status-messages:" in the
    // pane's own colour.
    void Reset();
    void StatusError(std::wstring_view message) { Append(L"* " + std::wstring(message), kErrorColour); }
    void StatusSuccess(std::wstring_view message) { Append(L"* " + std::wstring(message), kSuccessColour); }
    void StatusNotice(std::wstring_view message) { Append(L"* " + std::wstring(message), kNoticeColour); }

private:
    // Inserts line + line break at the very end in the colour given
    // (none: the pane's own), whatever the user has clicked or selected, and
    // leaves the caret at the end.
    void Append(const std::wstring& line, std::optional<COLORREF> colour);
    LONG TextLength() const;
    void SelectEnd();

    HWND pane_ = nullptr;
};
