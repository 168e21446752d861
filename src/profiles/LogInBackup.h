#pragma once
// The automatic backup at every log-in ("/auto"): whether something starts
// this program with it when the user logs in, the shortcut in the user's
// Startup folder that the window's menu makes and removes for it, and
// whether the dock starts itself at log-in, which the automatic run would
// then find running. Nothing is kept about it anywhere: the state is read
// from the Startup folders and the Run keys each time.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/DockFolder.h"
#include "profiles/StatusSink.h"

// The name of the shortcut the menu makes in the user's Startup folder.
inline constexpr std::wstring_view kLogInShortcutName = L"Tessarine (automatic backup)";

// Where Windows finds what it starts at log-in.
enum class LogInPlace { UserStartupFolder, CommonStartupFolder, UserRun, MachineRun, MachineRun32 };

// One program started at log-in: a shortcut in a Startup folder or a value
// of a Run key.
struct LogInEntry {
    LogInPlace place;
    std::wstring name;         // the shortcut's file name, or the value's name
    std::wstring commandLine;  // what it starts: the program's path (in quotes) and its arguments
    bool turnedOff = false;    // Windows' start-up list (Task Manager's) has turned it off
    bool operator==(const LogInEntry&) const = default;
};

// The arguments of commandLine when it starts executable (a full path, in
// double quotes or not), else nothing.
std::optional<std::wstring> ArgumentsWhenStarting(std::wstring_view commandLine, const std::wstring& executable);

// Whether commandLine starts program with "/auto" as the program reads its
// first argument.
bool RunsAutomaticBackup(std::wstring_view commandLine, const std::wstring& program);

// Whether a value of Windows' start-up list (the StartupApproved keys) says
// that its entry is turned off: its first byte is odd (2 on, 3 off).
bool IsTurnedOffInStartupList(const std::vector<BYTE>& value);

// What the log-in does for one dock folder.
struct LogInState {
    bool automaticBackup = false;   // an entry not turned off runs this program with "/auto"
    bool ourShortcut = false;       // the user's Startup folder holds ours (kLogInShortcutName) for it
    bool dockStartsItself = false;  // an entry not turned off starts the folder's dock
    bool operator==(const LogInState&) const = default;
};

// The state that entries give for program (this program's full path) and
// dockExecutable (the folder's Tessarine.exe).
LogInState LogInStateOf(const std::vector<LogInEntry>& entries, const std::wstring& program,
                        const std::wstring& dockExecutable);

// The two Startup folders; empty where the system has none.
struct StartupFolders {
    std::wstring user;
    std::wstring allUsers;
    // As the shell has them now, without asking it to make one that does not
    // exist yet: reading the state makes nothing.
    static StartupFolders OfThisUser();
};

// The entries as they are now: the shortcuts of both Startup folders, the
// Run values of the user and of the machine (its 64-bit and 32-bit views),
// each with its state in Windows' start-up list.
std::vector<LogInEntry> LogInEntries(const StartupFolders& folders);

// The menu item's check mark: whether the log-in runs this program's
// automatic backup.
bool IsAutomaticBackupAtLogIn(const StartupFolders& folders, const std::wstring& program, const DockFolder& dock);

// The menu item's command for the given folders. When the log-in runs no
// automatic backup for this program: makes our shortcut in the user's
// Startup folder (this program with "/auto", in the dock's folder); a green
// line says so when the log-in will run it, an olive one, with where to
// turn it on, when Windows' start-up list keeps it turned off. When it
// does: removes our shortcut, and only it, with a green line. Olive lines
// tell of each other entry that still runs the automatic backup and of a
// dock that starts itself at log-in; a red line when the shortcut could
// not be made or removed.
void SwitchAutomaticBackupAtLogIn(const StartupFolders& folders, const std::wstring& program, const DockFolder& dock,
                                  StatusSink& status);

// The same for this user's Startup folders as the shell has them; turning
// it on has the shell make the user's first when it does not exist yet.
void SwitchAutomaticBackupAtLogInOfThisUser(const std::wstring& program, const DockFolder& dock, StatusSink& status);
