#include "profiles/ProfileName.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "common/FileNames.h"
#include "profiles/Disk.h"

namespace {
constexpr std::size_t kLongestComponent = 255;  // characters in one file or folder name
constexpr std::wstring_view kBackupFolderPrefix = L"~backup-new-";

// The characters Windows refuses in a file name.
bool IsForbiddenCharacter(wchar_t c) {
    return c < 32 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos;
}

// Windows opens a device instead of a file for these names, also when an
// extension follows ("con.txt") or blanks stand before the extension.
bool IsDeviceName(std::wstring_view name) {
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    static constexpr std::array<std::wstring_view, 6> kPlain = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (auto device : kPlain)
        if (SameFileName(base, device)) return true;
    if (base.size() != 4) return false;
    const std::wstring_view prefix = base.substr(0, 3);
    if (!SameFileName(prefix, L"COM") && !SameFileName(prefix, L"LPT")) return false;
    // COM0-COM9 and the superscript digits one to three, which Windows
    // treats as COM1-COM3 too.
    const wchar_t digit = base[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

// The longest temporary name a copy of any of the dock's files uses.
std::size_t LongestTemporaryName() {
    std::size_t longest = 0;
    for (auto file : kProfileFileSet) longest = std::max(longest, TemporaryNameFor(file, 0).size());
    return longest;
}

// Every path a backup makes must fit in MAX_PATH: the folder (which
// CreateDirectoryW wants 12 characters shorter) and the temporary copies
// beside the saved files, the longest files we write there. A backup to a
// new name writes them first into its working folder, which is longer than
// a short name's: the longer of the two is measured, with the longest id a
// process can have, so that a name does not pass on one run and fail on the
// next.
bool PathsFit(const DockFolder& dock, std::wstring_view name) {
    constexpr std::size_t kLongestPath = MAX_PATH - 1;
    constexpr std::size_t kLongestFolder = MAX_PATH - 12 - 1;
    const std::size_t folder =
        std::max(dock.Profile(name).size(), dock.Profile(BackupFolderName(0xFFFFFFFFul)).size());
    return folder <= kLongestFolder &&
           folder + 1 + LongestTemporaryName() <= kLongestPath;
}
}  // namespace

bool IsProfileFolderName(std::wstring_view name) {
    return !name.empty() && name.size() <= kLongestComponent && name != L"." && name != L".." &&
           std::none_of(name.begin(), name.end(), IsForbiddenCharacter);
}

bool IsValidProfileName(const DockFolder& dock, std::wstring_view name) {
    if (!IsProfileFolderName(name)) return false;
    if (name.back() == L' ' || name.back() == L'.') return false;  // Windows would drop them
    if (name.find(L'\x7F') != std::wstring_view::npos) return false;  // allowed, but invisible in the list
    if (IsDeviceName(name)) return false;
    if (IsWorkingFolderName(name)) return false;
    return PathsFit(dock, name);
}

std::wstring BackupFolderName(unsigned long processId) {
    return std::wstring(kBackupFolderPrefix) + std::to_wstring(processId);
}

std::optional<unsigned long> BackupFolderOwner(std::wstring_view name) {
    if (name.size() <= kBackupFolderPrefix.size() || name.size() > kBackupFolderPrefix.size() + 10 ||
        !SameFileName(name.substr(0, kBackupFolderPrefix.size()), kBackupFolderPrefix))
        return std::nullopt;
    unsigned long long id = 0;
    for (wchar_t c : name.substr(kBackupFolderPrefix.size())) {
        if (c < L'0' || c > L'9') return std::nullopt;
        id = id * 10 + static_cast<unsigned>(c - L'0');
    }
    if (id > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<unsigned long>(id);
}

bool IsWorkingFolderName(std::wstring_view name) {
    for (auto ours : {kStagingFolderName, kTrashFolderName, kCopyFolderName, kKeepStagingFolderName,
                      kKeepTrashFolderName})
        if (SameFileName(name, ours)) return true;
    return BackupFolderOwner(name).has_value();
}
