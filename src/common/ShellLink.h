#pragma once
// Windows shortcuts (".lnk" files), read and written through the shell's own
// link object (IShellLinkW with IPersistFile), which knows their format; the
// object is made through COM when first needed, so the shell's library is
// loaded only then. COM must be initialised on the calling thread.
#include <windows.h>
#include <shobjidl.h>

#include <functional>
#include <optional>
#include <string>

// What a shortcut holds that the program reads or sets.
struct Shortcut {
    std::wstring target;         // the program it starts, a full path
    std::wstring arguments;      // the text after it on the command line
    std::wstring workingFolder;  // where it starts the program
    std::wstring iconPath;
    int iconIndex = 0;
    // The shortcut key: the virtual key in the low byte, HOTKEYF_ flags in
    // the high one; 0 for none.
    WORD hotKey = 0;
    std::wstring description;  // the comment Explorer shows
    bool operator==(const Shortcut&) const = default;
};

// What the shortcut starts, as a command line: its target in double quotes,
// then its arguments.
std::wstring CommandLineOf(const Shortcut& shortcut);

// The shortcut in the file path; nothing when it is no shortcut or cannot
// be read.
std::optional<Shortcut> ReadShortcut(const std::wstring& path);

// The shortcut key of the shortcut in the file path (0 for none); nothing
// when it is no shortcut or cannot be read. Reads nothing else of it, for
// the look over every shortcut of the desktop and the Start menu.
std::optional<WORD> ReadShortcutKey(const std::wstring& path);

// Saves shortcut as the file path, over any file of that name. True when it
// was saved whole. Callers write beside the shortcut's final place and
// rename (see profiles/Disk), since the shell writes the file in place.
bool WriteShortcut(const Shortcut& shortcut, const std::wstring& path);

// The texts of a shortcut that the program changes in one the user has.
struct ShortcutTexts {
    std::wstring arguments;
    std::wstring description;
};

// Saves as the file path (over any file of that name) the shortcut in the
// file source with only its arguments and description changed. The link
// object loaded from source writes back everything else it knows of it, so
// that what the user set beyond Shortcut's fields stays (on Windows: run as
// administrator, the window state, the AppUserModelID). False when source
// could not be read or path not written whole; as WriteShortcut, callers
// write beside the shortcut's final place and rename.
bool SaveChangedShortcut(const std::wstring& source, const ShortcutTexts& texts, const std::wstring& path);

// How the link object reads a shortcut file into itself. Tests replace it
// (ScopedShortcutLoading) to lay out what Windows' object does and Wine's
// does not: Wine's forgets on loading the window state the file was saved
// with (run minimized or maximized), where Windows' keeps it and saves it
// back. The program never changes it.
using ShortcutLoading = std::function<HRESULT(IShellLinkW& link, IPersistFile& file, const wchar_t* path)>;

// For tests: the loading in use while it lives.
class ScopedShortcutLoading {
public:
    explicit ScopedShortcutLoading(ShortcutLoading loading);
    ~ScopedShortcutLoading();
    ScopedShortcutLoading(const ScopedShortcutLoading&) = delete;
    ScopedShortcutLoading& operator=(const ScopedShortcutLoading&) = delete;

private:
    ShortcutLoading previous_;
};
