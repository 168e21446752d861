#include "profiles/ProfileShortcuts.h"

#include <knownfolders.h>

#include <optional>
#include <utility>
#include <vector>

#include "common/CommandLine.h"
#include "common/FileNames.h"
#include "common/Shell.h"
#include "common/Text.h"
#include "profiles/Disk.h"
#include "profiles/RunTimeError.h"

namespace {
constexpr std::wstring_view kShortcutExtension = L".lnk";

// The comment a switch's shortcut carries; Explorer shows it as the tip.
std::wstring SwitchDescription(std::wstring_view profile) {
    return L"Switches Tessarine to the profile " + Quoted(profile);
}

bool IsShortcutFile(std::wstring_view name) {
    return name.size() > kShortcutExtension.size() &&
           SameFileName(name.substr(name.size() - kShortcutExtension.size()), kShortcutExtension);
}

std::wstring NameOfShortcutFile(std::wstring_view file) {
    return std::wstring(file.substr(0, file.size() - kShortcutExtension.size()));
}

std::wstring StillSwitchesText(std::wstring_view shortcutName, std::wstring_view profile) {
    return L"Desktop shortcut " + QuotedName(shortcutName) + L" still switches to " + QuotedName(profile) + L"!";
}

std::wstring NotCheckedText(std::wstring_view shortcutName, std::wstring_view profile) {
    return L"Desktop shortcut " + QuotedName(shortcutName) + L" could not be checked and may still switch to " +
           QuotedName(profile) + L"!";
}

std::wstring SameKeyText(const PlacedShortcut& other) {
    return L"The shortcut " + QuotedName(other.name) + L" " + other.where +
           L" has the same shortcut key: the key may start it instead.";
}

// The same key to Windows: the extended-key flag only tells which of two
// keys of the same virtual key was pressed when the key was typed (the
// arrows beside the number pad or on it), and a key is matched by its
// virtual key and modifiers.
bool SameShortcutKey(WORD one, WORD other) {
    constexpr WORD kExtendedKey = 0x08 << 8;  // HOTKEYF_EXT, of the common controls' header
    return (one & ~kExtendedKey) == (other & ~kExtendedKey);
}

// Windows takes the keys of the shortcuts in the Start menu's folders at any
// depth; a handful of levels holds every menu that programs install.
constexpr int kDeepestKeyFolder = 8;
constexpr int kMostShortcutsLooked = 1000;

struct KeyLook {
    WORD hotKey;
    const std::wstring& skip;
    int looked = 0;
    std::vector<PlacedShortcut> found;

    // below: the folders from the place to folder, each followed by a
    // separator.
    void In(const ShortcutKeyPlace& place, const std::wstring& folder, const std::wstring& below, int levelsLeft) {
        std::vector<std::wstring> subfolders;
        ForEachEntry(folder, [&](const FolderEntry& entry) {
            if (entry.IsFolder()) {
                // A link to a folder may lead back up: the menu's own
                // folders are real ones.
                if (levelsLeft > 0 && !(entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                    subfolders.emplace_back(entry.name);
                return true;
            }
            if (!IsShortcutFile(entry.name)) return true;
            if (++looked > kMostShortcutsLooked) return false;
            const std::wstring path = folder + L'\\' + std::wstring(entry.name);
            if (SamePath(path, skip)) return true;
            const std::optional<WORD> key = ReadShortcutKey(path);
            if (key && SameShortcutKey(*key, hotKey))
                found.push_back({below + NameOfShortcutFile(entry.name), place.where});
            return true;
        });
        for (const std::wstring& subfolder : subfolders)
            if (looked <= kMostShortcutsLooked)
                In(place, folder + L'\\' + subfolder, below + subfolder + L'\\', levelsLeft - 1);
    }
};
}  // namespace

std::wstring PrefilledShortcutName(std::wstring_view profile) { return L"Tessarine - " + std::wstring(profile); }

bool IsValidShortcutName(std::wstring_view name) {
    return IsPlainFileName(name) && IsSingleName(ShortcutFileName(name));
}

std::wstring ShortcutFileName(std::wstring_view name) {
    return std::wstring(name) + std::wstring(kShortcutExtension);
}

std::wstring ShortcutFile(const std::wstring& folder, std::wstring_view name) {
    return folder + L'\\' + ShortcutFileName(name);
}

std::vector<std::wstring> ShortcutFilesIn(const std::wstring& folder) {
    std::vector<std::wstring> files;
    ForEachEntry(folder, [&](const FolderEntry& entry) {
        if (!entry.IsFolder() && IsShortcutFile(entry.name)) files.emplace_back(entry.name);
        return true;
    });
    return files;
}

std::wstring SwitchArguments(std::wstring_view profile, int scopeIndex) {
    std::wstring arguments = L"/restore " + Quoted(profile);
    if (scopeIndex == 0) arguments += L" /settings";
    if (scopeIndex == 1) arguments += L" /items";
    return arguments;
}

std::optional<RestoreCommand> SwitchOf(std::wstring_view arguments) {
    const auto command = RestoreCommandOf(SplitArgumentsAfterProgram(arguments));
    if (!command || !command->scopeIndex) return std::nullopt;
    return command;
}

Shortcut ProgramShortcut(const std::wstring& program, const DockFolder& dock, std::wstring arguments,
                         std::wstring description, WORD hotKey) {
    return {program, std::move(arguments), WithoutTrailingSeparator(dock.Program()), program, 0, hotKey,
            std::move(description)};
}

Shortcut SwitchShortcut(const std::wstring& program, const DockFolder& dock, std::wstring_view profile,
                        int scopeIndex, WORD hotKey) {
    return ProgramShortcut(program, dock, SwitchArguments(profile, scopeIndex), SwitchDescription(profile), hotKey);
}

bool WriteShortcutInPlace(const std::wstring& path, const Shortcut& shortcut, ExistingFile existing) {
    return WriteFileInPlace(
        path, [&](const std::wstring& temporary) { return WriteShortcut(shortcut, temporary); }, existing);
}

std::wstring UserDesktopFolder() { return KnownFolderPath(FOLDERID_Desktop); }

std::vector<ShortcutKeyPlace> ShortcutKeyPlaces() {
    struct KnownPlace {
        const KNOWNFOLDERID* id;
        const wchar_t* where;
        bool withSubfolders;
    };
    static const KnownPlace kKnownPlaces[] = {
        {&FOLDERID_Desktop, L"on your desktop", false},
        {&FOLDERID_PublicDesktop, L"on the desktop of all users", false},
        {&FOLDERID_StartMenu, L"in your Start menu", true},
        {&FOLDERID_CommonStartMenu, L"in the Start menu of all users", true},
    };
    std::vector<ShortcutKeyPlace> places;
    for (const KnownPlace& known : kKnownPlaces)
        if (std::wstring folder = KnownFolderPath(*known.id); !folder.empty())
            places.push_back({std::move(folder), known.where, known.withSubfolders});
    return places;
}

std::vector<PlacedShortcut> ShortcutsWithKey(const std::vector<ShortcutKeyPlace>& places, WORD hotKey,
                                             const std::wstring& skip) {
    KeyLook look{hotKey, skip};
    for (const ShortcutKeyPlace& place : places)
        look.In(place, place.folder, L"", place.withSubfolders ? kDeepestKeyFolder : 0);
    return std::move(look.found);
}

void MakeDesktopShortcut(const std::wstring& desktop, const Shortcut& shortcut, std::wstring_view name,
                         const ReplaceQuestion& mayReplace, const std::vector<ShortcutKeyPlace>& keyPlaces,
                         StatusSink& status) {
    const HeldFileWaits waits;
    try {
        if (!IsValidShortcutName(name)) {
            status.StatusError(L"Invalid shortcut name! No shortcut made.");
            return;
        }
        if (desktop.empty()) {
            status.StatusError(L"There is no desktop folder! No shortcut made.");
            return;
        }
        const std::wstring file = ShortcutFile(desktop, name);
        const bool replacing = Exists(file);
        if (replacing && !mayReplace(name)) return;
        // The shortcut it replaces gives its key up.
        const std::vector<PlacedShortcut> sameKey =
            shortcut.hotKey ? ShortcutsWithKey(keyPlaces, shortcut.hotKey, file) : std::vector<PlacedShortcut>{};
        const bool made =
            WriteShortcutInPlace(file, shortcut, replacing ? ExistingFile::Replace : ExistingFile::Fail);
        if (made) {
            status.StatusSuccess(L"Desktop shortcut " + QuotedName(name) + L" made.");
            for (const PlacedShortcut& other : sameKey) status.StatusNotice(SameKeyText(other));
        } else
            status.StatusError(L"Could not make desktop shortcut " + QuotedName(name) + L"!");
    } catch (...) {
        ShowRunTimeError(status);
        status.StatusError(L"Could not make desktop shortcut " + QuotedName(name) + L"!");
    }
}

int MakeShortcutsFollow(const std::wstring& folder, const std::wstring& program, std::wstring_view from,
                        std::wstring_view to, StatusSink& status) {
    if (folder.empty()) return 0;
    int followed = 0;
    const std::wstring prefilledFile = ShortcutFileName(PrefilledShortcutName(from));
    const std::wstring renamedFile = ShortcutFile(folder, PrefilledShortcutName(to));
    for (const std::wstring& file : ShortcutFilesIn(folder)) {
        const std::wstring path = folder + L'\\' + file;
        const std::optional<Shortcut> shortcut = ReadShortcut(path);
        if (!shortcut) {
            // Held by another program, or damaged: whose it is cannot be
            // told, and the user should know it may not have followed.
            status.StatusError(NotCheckedText(NameOfShortcutFile(file), from));
            continue;
        }
        if (!SameFile(shortcut->target, program)) continue;
        const auto command = SwitchOf(shortcut->arguments);
        if (!command || !SameFileName(command->name, from)) continue;
        // Loaded from the file and saved back rather than made anew from
        // what Shortcut holds, so that the settings we do not read stay.
        const ShortcutTexts texts{SwitchArguments(to, *command->scopeIndex),
                                  shortcut->description == SwitchDescription(command->name)
                                      ? SwitchDescription(to)
                                      : shortcut->description};
        const auto write = [&](const std::wstring& temporary) { return SaveChangedShortcut(path, texts, temporary); };

        bool changed;
        bool oldFileStays = false;
        if (SameFileName(file, prefilledFile) && SamePath(path, renamedFile)) {
            // A change of case only: the same file to Windows, written over
            // under the name's new spelling.
            changed = WriteFileInPlace(renamedFile, write, ExistingFile::Replace);
        } else if (SameFileName(file, prefilledFile) && !Exists(renamedFile)) {
            // The new one first: cut off in between, both are there.
            changed = WriteFileInPlace(renamedFile, write, ExistingFile::Fail);
            oldFileStays = changed && !DeleteFileOnDisk(path);
        } else {
            changed = WriteFileInPlace(path, write, ExistingFile::Replace);
        }
        if (changed) ++followed;
        if (!changed || oldFileStays) status.StatusError(StillSwitchesText(NameOfShortcutFile(file), from));
    }
    return followed;
}
