/*
 * Turns the automatic backup at log-in on and off by a shortcut in the user's Startup folder, and
 * tells whether it is on. Entries are gathered from two Startup folders and three Run keys, each
 * marked with whether Windows' start-up list turns it off, and their command lines are compared
 * with this program and with the dock. From that state a switch either removes our shortcut or
 * writes it. After writing, the entries are read again, so that the message tells what Windows
 * will really do.
 */
#include "profiles/LogInBackup.h"

#include <knownfolders.h>

#include <algorithm>
#include <functional>

#include "common/CommandLine.h"
#include "common/FileNames.h"
#include "common/Registry.h"
#include "common/RunMode.h"
#include "common/Shell.h"
#include "common/ShellLink.h"
#include "common/Text.h"
#include "profiles/Disk.h"
#include "profiles/ProfileShortcuts.h"
#include "profiles/RunTimeError.h"

namespace {
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::wstring_view kStartupList = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\";

// Where Windows' start-up list keeps the state of the entries of each
// place, by the entry's name.
struct StartupListKey {
    LogInPlace place;
    HKEY root;
    const wchar_t* subKey;
};
// One row for each place, since the start-up list has a key of its own for each. The user's
// entries are looked up under the current user and the others under the machine.
const StartupListKey kStartupListKeys[] = {
    {LogInPlace::UserStartupFolder, HKEY_CURRENT_USER, L"StartupFolder"},
    {LogInPlace::CommonStartupFolder, HKEY_LOCAL_MACHINE, L"StartupFolder"},
    {LogInPlace::UserRun, HKEY_CURRENT_USER, L"Run"},
    {LogInPlace::MachineRun, HKEY_LOCAL_MACHINE, L"Run"},
    {LogInPlace::MachineRun32, HKEY_LOCAL_MACHINE, L"Run32"},
};

// The Run keys, and the registry view each is read in: the machine keeps
// the 32-bit programs' apart.
struct RunKey {
    LogInPlace place;
    HKEY root;
    REGSAM view;
};
// The user's Run key is the same for 32-bit and 64-bit programs, so it needs no view. The
// machine's is split, and naming both views gives the same result whichever kind of program this
// is.
const RunKey kRunKeys[] = {
    {LogInPlace::UserRun, HKEY_CURRENT_USER, 0},
    {LogInPlace::MachineRun, HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
    {LogInPlace::MachineRun32, HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY},
};

const wchar_t* PlaceText(LogInPlace place) {
    switch (place) {
    case LogInPlace::UserStartupFolder: return L"your Startup folder";
    case LogInPlace::CommonStartupFolder: return L"the Startup folder of all users";
    case LogInPlace::UserRun: return L"your Run key";
    case LogInPlace::MachineRun: return L"the machine's Run key";
    case LogInPlace::MachineRun32: return L"the machine's Run key for 32-bit programs";
    }
    return L"";
}

// Everything up to the blank counts, so tabs and other control characters go too.
std::wstring_view WithoutLeadingBlanks(std::wstring_view text) {
    while (!text.empty() && text.front() <= L' ') text.remove_prefix(1);
    return text;
}

// The names the start-up list turns off in one place.
std::vector<std::wstring> TurnedOffIn(LogInPlace place) {
    std::vector<std::wstring> names;
    for (const StartupListKey& key : kStartupListKeys) {
        if (key.place != place) continue;
        const std::wstring subKey = std::wstring(kStartupList) + key.subKey;
        // A name without a binary value here is not in the result, so an entry the list does not
        // know counts as turned on.
        for (const RegistryValue& value : RegistryValues(key.root, subKey.c_str()))
            if (value.type == REG_BINARY && IsTurnedOffInStartupList(value.data)) names.push_back(value.name);
    }
    return names;
}

void AddEntries(std::vector<LogInEntry>& entries, LogInPlace place, std::vector<LogInEntry> found) {
    // Read once for the place rather than once for each entry. The match is by name alone: the
    // file name of a shortcut, or the value name in a Run key.
    const std::vector<std::wstring> turnedOff = TurnedOffIn(place);
    for (LogInEntry& entry : found) {
        entry.turnedOff = std::any_of(turnedOff.begin(), turnedOff.end(),
                                      [&](const std::wstring& name) { return SameFileName(name, entry.name); });
        entries.push_back(std::move(entry));
    }
}

std::vector<LogInEntry> ShortcutsIn(const std::wstring& folder, LogInPlace place) {
    std::vector<LogInEntry> found;
    // Without this, an empty folder would give paths such as \name.lnk, in the root of the current
    // drive.
    if (folder.empty()) return found;
    for (const std::wstring& file : ShortcutFilesIn(folder))
        if (const auto shortcut = ReadShortcut(folder + L'\\' + file))
            found.push_back({place, file, CommandLineOf(*shortcut)});
    return found;
}

std::vector<LogInEntry> RunValues(const RunKey& key) {
    std::vector<LogInEntry> found;
    // Values without text, or with an empty one, start nothing and are left out.
    for (const RegistryValue& value : RegistryValues(key.root, kRunKey, key.view))
        if (const std::wstring command = value.Text(); !command.empty())
            found.push_back({key.place, value.name, command});
    return found;
}

// A shortcut in the user's Startup folder with the name of ours, whatever
// it starts.
bool HasOurShortcutsName(const LogInEntry& entry) {
    return entry.place == LogInPlace::UserStartupFolder &&
           SameFileName(entry.name, ShortcutFileName(kLogInShortcutName));
}

// Both the name and the command line must fit: the name alone may be the user's own shortcut, and
// the command line alone may belong to an entry made by hand. Only what passes both tests is
// replaced or removed.
bool IsOurShortcut(const LogInEntry& entry, const std::wstring& program) {
    return HasOurShortcutsName(entry) && RunsAutomaticBackup(entry.commandLine, program);
}

constexpr wchar_t kDockStartsItself[] =
    L"Tessarine also starts by itself at log-in: turn that off in Tessarine, or the automatic backup finds it "
    L"running.";

// Runs when no entry that is turned on starts the backup. Our shortcut may still be there, turned
// off by Windows; it is then written anew and the notice at the end says that it stays off. Each
// failure returns before the later steps, so a success line is shown only after the shortcut was
// written and found to be active.
void TurnOn(const StartupFolders& folders, const std::function<std::wstring()>& userFolderMade,
            const std::wstring& program, const DockFolder& dock, const std::vector<LogInEntry>& entries,
            const LogInState& state, StatusSink& status) {
    const std::wstring couldNot = L"Could not make the shortcut " + Quoted(kLogInShortcutName) +
                                  L" in your Startup folder! The automatic backup stays off.";
    // The folder is asked for first, because it may not have existed when entries was read. From
    // here on made.user is used, not folders.user, which may be empty.
    const StartupFolders made{userFolderMade(), folders.allUsers};
    if (made.user.empty()) {
        status.StatusError(couldNot);
        return;
    }
    const auto existing = std::find_if(entries.begin(), entries.end(), HasOurShortcutsName);
    const std::wstring file = ShortcutFile(made.user, kLogInShortcutName);
    // A shortcut of our name that starts something else is the user's, or
    // another dock folder's program's.
    if ((existing != entries.end() && !IsOurShortcut(*existing, program)) ||
        (existing == entries.end() && Exists(file))) {
        status.StatusError(L"Your Startup folder has a " + Quoted(kLogInShortcutName) +
                           L" that starts something else! Nothing changed.");
        return;
    }
    const Shortcut shortcut = ProgramShortcut(program, dock, L"/auto",
                                              L"Backs up Tessarine's settings as autobackup-1 and starts Tessarine");
    // Replace is passed only when the checks above found our own shortcut. Otherwise Fail is
    // passed, so that a file which appeared since the check is not meant to be overwritten.
    const bool madeShortcut =
        WriteShortcutInPlace(file, shortcut, existing != entries.end() ? ExistingFile::Replace : ExistingFile::Fail);
    if (!madeShortcut) {
        status.StatusError(couldNot);
        return;
    }
    // Windows' start-up list keeps its state by the shortcut's name, so it
    // may keep one made just now turned off, as it did the one removed
    // before: the line and the check mark say what the next log-in does.
    if (LogInStateOf(LogInEntries(made), program, dock.DockExecutable()).automaticBackup)
        status.StatusSuccess(L"Backup at every log-in turned on: the shortcut " + Quoted(kLogInShortcutName) +
                             L" is in your Startup folder.");
    else
        status.StatusNotice(L"Backup at every log-in stays off: the shortcut " + Quoted(kLogInShortcutName) +
                            L" is in your Startup folder, but Windows keeps it turned off. Turn it on in the "
                            L"Startup tab of the Task Manager.");
    if (state.dockStartsItself) status.StatusNotice(kDockStartsItself);
}

// Runs when some entry that is turned on starts the backup, which need not be our shortcut. If it
// is another one, such as a Run value made by hand, nothing is removed and the user only reads
// where it is.
void TurnOff(const StartupFolders& folders, const std::wstring& program, const std::vector<LogInEntry>& entries,
             const LogInState& state, StatusSink& status) {
    if (state.ourShortcut) {
        if (!DeleteFileOnDisk(ShortcutFile(folders.user, kLogInShortcutName))) {
            status.StatusError(L"Could not remove the shortcut " + Quoted(kLogInShortcutName) +
                               L" from your Startup folder!");
            return;
        }
        status.StatusSuccess(L"Backup at every log-in turned off: the shortcut " + Quoted(kLogInShortcutName) +
                             L" is removed from your Startup folder.");
    }
    // entries was read before the shortcut was removed and still holds it, so ours has to be
    // skipped here. Entries that Windows has turned off do not run and need no notice.
    for (const LogInEntry& entry : entries)
        if (!entry.turnedOff && !IsOurShortcut(entry, program) && RunsAutomaticBackup(entry.commandLine, program))
            status.StatusNotice(QuotedName(entry.name) + L" in " + PlaceText(entry.place) +
                                L" still runs the automatic backup at log-in; it is not ours to remove.");
}
}  // namespace

// Splits a command line into program and arguments and gives the arguments if the program is
// executable. No value means that something else is started, while an empty string means that
// executable is started without arguments. The blank before the arguments is kept in the result.
std::optional<std::wstring> ArgumentsWhenStarting(std::wstring_view commandLine, const std::wstring& executable) {
    const std::wstring_view text = WithoutLeadingBlanks(commandLine);
    std::wstring path;
    std::wstring_view rest;
    if (text.starts_with(L'"')) {
        const std::size_t closing = text.find(L'"', 1);
        // The text between the quotes: with the closing quote at index 20, the path is the 19
        // characters from index 1. If the closing quote is missing, all the rest is the path and
        // there are no arguments.
        path = text.substr(1, closing == std::wstring_view::npos ? std::wstring_view::npos : closing - 1);
        rest = closing == std::wstring_view::npos ? std::wstring_view{} : text.substr(closing + 1);
    } else {
        // Without quotes a path may hold blanks, as Windows reads such a
        // line too when the file is there.
        std::size_t end = text.find_first_of(L" \t");
        // For C:\My Dock\dock.exe /auto the first blank is at index 5, which would give C:\My as
        // the program. As the line begins with the 19 characters of executable and a blank
        // follows, the end moves to 19 and the rest is " /auto". The test of the next character
        // keeps a longer name, such as dock.exe2, from matching.
        if (text.size() >= executable.size() && SameFileName(text.substr(0, executable.size()), executable) &&
            (text.size() == executable.size() || text[executable.size()] <= L' '))
            end = executable.size();
        path = text.substr(0, end);
        rest = end == std::wstring_view::npos ? std::wstring_view{} : text.substr(end);
    }
    if (path.empty() || !SameFile(path, executable)) return std::nullopt;
    return std::wstring(rest);
}

bool RunsAutomaticBackup(std::wstring_view commandLine, const std::wstring& program) {
    const auto arguments = ArgumentsWhenStarting(commandLine, program);
    return arguments && IsAutoMode(SplitArgumentsAfterProgram(*arguments));
}

// Only the lowest bit of the first byte decides: 3 is turned off, 2 is not. An empty value counts
// as turned on.
bool IsTurnedOffInStartupList(const std::vector<BYTE>& value) { return !value.empty() && (value.front() & 1) != 0; }

LogInState LogInStateOf(const std::vector<LogInEntry>& entries, const std::wstring& program,
                        const std::wstring& dockExecutable) {
    LogInState state;
    for (const LogInEntry& entry : entries) {
        // Noted before turned-off entries are skipped, because our shortcut is there to be removed
        // even when Windows does not run it. The other two answers are about what the next log-in
        // really starts, so they count only entries that are turned on.
        state.ourShortcut = state.ourShortcut || IsOurShortcut(entry, program);
        if (entry.turnedOff) continue;
        state.automaticBackup = state.automaticBackup || RunsAutomaticBackup(entry.commandLine, program);
        state.dockStartsItself =
            state.dockStartsItself || ArgumentsWhenStarting(entry.commandLine, dockExecutable).has_value();
    }
    return state;
}

StartupFolders StartupFolders::OfThisUser() {
    return {KnownFolderPath(FOLDERID_Startup), KnownFolderPath(FOLDERID_CommonStartup)};
}

std::vector<LogInEntry> LogInEntries(const StartupFolders& folders) {
    std::vector<LogInEntry> entries;
    AddEntries(entries, LogInPlace::UserStartupFolder, ShortcutsIn(folders.user, LogInPlace::UserStartupFolder));
    AddEntries(entries, LogInPlace::CommonStartupFolder,
               ShortcutsIn(folders.allUsers, LogInPlace::CommonStartupFolder));
    // Each Run key is read in its own registry view but checked against the start-up list by its
    // place, so values of the same name in two keys keep separate states.
    for (const RunKey& key : kRunKeys) AddEntries(entries, key.place, RunValues(key));
    return entries;
}

bool IsAutomaticBackupAtLogIn(const StartupFolders& folders, const std::wstring& program, const DockFolder& dock) {
    return LogInStateOf(LogInEntries(folders), program, dock.DockExecutable()).automaticBackup;
}

namespace {
// Reads the entries once and lets that one state choose the direction, so the check and the change
// agree. userFolderMade is called only on the way to turning on, so turning off never makes a
// folder.
void Switch(const StartupFolders& folders, const std::function<std::wstring()>& userFolderMade,
            const std::wstring& program, const DockFolder& dock, StatusSink& status) {
    // Stands outside the try so that the file calls of the whole switch share one deadline, and it
    // still lives while an error is being shown.
    const HeldFileWaits waits;
    try {
        const std::vector<LogInEntry> entries = LogInEntries(folders);
        const LogInState state = LogInStateOf(entries, program, dock.DockExecutable());
        if (state.automaticBackup)
            TurnOff(folders, program, entries, state, status);
        else
            TurnOn(folders, userFolderMade, program, dock, entries, state, status);
    } catch (...) {
        ShowRunTimeError(status);
    }
}
}  // namespace

void SwitchAutomaticBackupAtLogIn(const StartupFolders& folders, const std::wstring& program, const DockFolder& dock,
                                  StatusSink& status) {
    // Gives back the folder as it was passed in and makes none, so an empty one ends in the error
    // line of turning on.
    Switch(folders, [&] { return folders.user; }, program, dock, status);
}

void SwitchAutomaticBackupAtLogInOfThisUser(const std::wstring& program, const DockFolder& dock, StatusSink& status) {
    // Only turning it on asks for the folder to be made: a new profile, or
    // one whose folders were redirected, may have none yet, and the shell
    // makes it as Windows would, with its own name and look.
    Switch(StartupFolders::OfThisUser(), [] { return KnownFolderPath(FOLDERID_Startup, true); }, program, dock,
           status);
}
