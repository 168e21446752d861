#pragma once
// Names of folders under "profiles" that are ours and never a profile: the
// automatic run writes its new generation into a staging folder and moves the
// oldest one aside into a trash folder. Both are hidden while they exist, so
// the profile list never shows them, and no profile may take their names.
// IsValidProfileName (ProfileOperations.h) lives beside these.
#include <string_view>

// Whether name can only mean one folder directly under "profiles": not
// empty, not "." or "..", no longer than a folder name can be, and none of
// the characters Windows refuses in a file name (separators, the drive and
// stream colon, wildcards, control characters). Every name the profile list can show passes; it is the check
// for every operation on a profile that exists. A backup's new name must
// pass IsValidProfileName as well.
bool IsProfileFolderName(std::wstring_view name);

inline constexpr std::wstring_view kStagingFolderName = L"~autobackup-new";
inline constexpr std::wstring_view kTrashFolderName = L"~autobackup-old";
inline constexpr std::wstring_view kCopyFolderName = L"~autobackup-copy";
