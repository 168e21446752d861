#pragma once
// Names of folders under "profiles" that are ours and never a profile: the
// automatic run writes its new generation into a staging folder and moves the
// oldest one aside into a trash folder. Both are hidden while they exist, so
// the profile list never shows them, and no profile may take their names.
// IsValidProfileName (ProfileOperations.h) lives beside these.
#include <string_view>

inline constexpr std::wstring_view kStagingFolderName = L"~autobackup-new";
inline constexpr std::wstring_view kTrashFolderName = L"~autobackup-old";
inline constexpr std::wstring_view kCopyFolderName = L"~autobackup-copy";
