#pragma once
// The window menu's item "Back up at every log-in": turns the automatic
// backup at every log-in on or off, and shows with its check mark whether it
// is on, read anew each time the menu opens, since the entries are the
// user's and Windows' and may have changed since.
#include <windows.h>

#include <string>

#include "profiles/DockFolder.h"
#include "profiles/StatusSink.h"

class LogInMenuItem {
public:
    // A command of the window menu has its low four bits clear and lies
    // below Windows' own.
    static constexpr UINT kCommand = 0x0010;

    // program is this program's full path, which the log-in's entry starts.
    LogInMenuItem(const DockFolder& dock, const std::wstring& program) : dock_(dock), program_(program) {}

    // Adds the item, below a separator, to window's menu.
    void AddTo(HWND window) const;
    // Sets the check mark of window's menu, just before it opens.
    void ShowStateIn(HWND window) const;
    // Does command when it is the item's: true then.
    bool Run(UINT command, StatusSink& status) const;

private:
    const DockFolder& dock_;
    const std::wstring& program_;
};
