#pragma once
// How the profile and dock code tells the user what happened. The main window
// writes these to its status pane and shows the message box; the tests keep
// them in a list.
#include <string_view>

class StatusSink {
public:
    virtual ~StatusSink() = default;

    // One line of the status log each: red, green and olive.
    virtual void StatusError(std::wstring_view message) = 0;
    virtual void StatusSuccess(std::wstring_view message) = 0;
    virtual void StatusNotice(std::wstring_view message) = 0;

    // The program's modal message box (title as caption, no icon, OK).
    virtual void ShowMessage(std::wstring_view text) = 0;
};

// Tells nobody: for the work of a start whose lines nobody would see.
class NoStatus final : public StatusSink {
public:
    void StatusError(std::wstring_view) override {}
    void StatusSuccess(std::wstring_view) override {}
    void StatusNotice(std::wstring_view) override {}
    void ShowMessage(std::wstring_view) override {}
};
