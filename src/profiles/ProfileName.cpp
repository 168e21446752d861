#include "profiles/ProfileName.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <iterator>
#include <string>

#include "common/FileNames.h"
#include "common/Text.h"
#include "profiles/Disk.h"

namespace {
constexpr std::wstring_view kBackupFolderPrefix = L"~backup-new-";
constexpr std::wstring_view kDeletingFolderPrefix = L"~deleting-";

bool IsDeletingFolderName(std::wstring_view name) {
    return name.size() == kDeletingFolderPrefix.size() + 8 &&
           SameFileName(name.substr(0, kDeletingFolderPrefix.size()), kDeletingFolderPrefix) &&
           std::all_of(name.begin() + kDeletingFolderPrefix.size(), name.end(),
                       [](wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'); });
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
// The name a profile goes by in the middle of a change of case: the new
// name as a temporary name of ours (TemporaryNameFor).
bool IsNameInBetween(std::wstring_view name) {
    const std::size_t mark = TemporaryNameFor(L"", 0).size();
    return name.size() > mark && IsTemporaryCopyOf(name, name.substr(0, name.size() - mark));
}
}  // namespace

bool IsProfileFolderName(std::wstring_view name) { return IsSingleName(name); }

bool IsValidProfileName(const DockFolder& dock, std::wstring_view name) {
    return IsPlainFileName(name) && !IsWorkingFolderName(name) && PathsFit(dock, name);
}

bool IsProgramsOwnProfileName(std::wstring_view name) {
    return SameFileName(name, kBeforeSwitchName) ||
           std::any_of(std::begin(kAutomaticGenerationNames), std::end(kAutomaticGenerationNames),
                       [&](std::wstring_view generation) { return SameFileName(name, generation); });
}

std::wstring BackupFolderName(unsigned long processId) {
    return std::wstring(kBackupFolderPrefix) + std::to_wstring(processId);
}

std::wstring DeletingFolderName(unsigned tag) {
    wchar_t digits[9];
    std::swprintf(digits, 9, L"%08X", tag);
    return std::wstring(kDeletingFolderPrefix) + digits;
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
                      kKeepTrashFolderName, kBackupTrashFolderName})
        if (SameFileName(name, ours)) return true;
    return BackupFolderOwner(name).has_value() || IsNameInBetween(name) || IsDeletingFolderName(name);
}

std::wstring NotAProfileNameText(std::wstring_view name) {
    return QuotedName(name) + L" is not a profile name: a profile is one folder in \"profiles\".";
}

std::wstring NoSuchProfileText(std::wstring_view name) { return L"There is no profile " + QuotedName(name) + L"."; }
