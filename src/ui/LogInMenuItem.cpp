/*
 * Puts one command into the window's system menu and keeps no on/off state itself: the check mark
 * comes from a fresh query.
 */
#include "ui/LogInMenuItem.h"

#include "profiles/LogInBackup.h"

namespace {
constexpr wchar_t kText[] = L"Back up at every &log-in";
}  // namespace

void LogInMenuItem::AddTo(HWND window) const {
    // FALSE gives the window's own copy of the menu, which may be changed; TRUE would reset it.
    HMENU windowMenu = ::GetSystemMenu(window, FALSE);
    ::AppendMenuW(windowMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(windowMenu, MF_STRING, kCommand, kText);
}

void LogInMenuItem::ShowStateIn(HWND window) const {
    const bool on = IsAutomaticBackupAtLogIn(StartupFolders::OfThisUser(), program_, dock_);
    ::CheckMenuItem(::GetSystemMenu(window, FALSE), kCommand, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

bool LogInMenuItem::Run(UINT command, StatusSink& status) const {
    if (command != kCommand) return false;
    SwitchAutomaticBackupAtLogInOfThisUser(program_, dock_, status);
    return true;
}
