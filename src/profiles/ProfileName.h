#pragma once
// Which names a profile may have. The automatic run keeps folders of its
// own under "profiles", which are never a profile: it writes its new
// generation into a staging folder, copies a generation into a copy folder
// and moves the oldest one aside into a trash folder. All are hidden while
// they exist, so the profile list never shows them, and no backup may take
// their names.
#include <string_view>

#include "profiles/DockFolder.h"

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

// Whether name can be a new backup's profile: one plain folder directly
// under "profiles" (IsProfileFolderName) that every path of a backup can
// reach: no device names, no trailing blank or dot, none of the run's own
// folder names, nothing too long for the profile's paths and their
// temporary copies.
bool IsValidProfileName(const DockFolder& dock, std::wstring_view name);
