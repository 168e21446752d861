#pragma once
// Which names a profile may have. The program keeps working folders of its
// own under "profiles", which are never a profile: a backup fills a folder
// of its own before it takes the profile's name (over an existing profile,
// whose earlier files make way into a trash folder of the backup), and the
// automatic run writes its new generation into a staging folder, copies a
// generation into a copy folder and moves the oldest one aside into a trash
// folder, and a switch keeps the live files the same way in folders of its
// own. All are hidden while they exist. A rename that changes only the case
// goes by a temporary name of ours in between. The profile list leaves all
// of them out by their names whatever their attributes, and no backup may
// take them.
#include <optional>
#include <string>
#include <string_view>

#include "profiles/DockFolder.h"

// Whether name can only mean one folder directly under "profiles"
// (IsSingleName). Every name the profile list can show passes; it is the
// check for every operation on a profile that exists. A backup's new name
// must pass IsValidProfileName as well.
bool IsProfileFolderName(std::wstring_view name);

// The profiles the program writes itself: the automatic run's generations,
// newest first, and what a switch keeps. Each run that writes one replaces
// it, whatever the user kept there under that name.
inline constexpr std::wstring_view kAutomaticGenerationNames[] = {L"autobackup-1", L"autobackup-2", L"autobackup-3"};
inline constexpr std::wstring_view kBeforeSwitchName = L"before-switch";

// Whether name is one of those (any case, as Windows finds the folder).
bool IsProgramsOwnProfileName(std::wstring_view name);

inline constexpr std::wstring_view kStagingFolderName = L"~autobackup-new";
inline constexpr std::wstring_view kTrashFolderName = L"~autobackup-old";
inline constexpr std::wstring_view kCopyFolderName = L"~autobackup-copy";
inline constexpr std::wstring_view kKeepStagingFolderName = L"~before-switch-new";
inline constexpr std::wstring_view kKeepTrashFolderName = L"~before-switch-old";
inline constexpr std::wstring_view kBackupTrashFolderName = L"~backup-old";

// The folder a backup fills, named after the process that fills it:
// "~backup-new-" and its id in decimal.
std::wstring BackupFolderName(unsigned long processId);
// The id of the process that fills a backup's folder of this name, or
// nothing when name is no such folder.
std::optional<unsigned long> BackupFolderOwner(std::wstring_view name);

// The name a profile being deleted goes by for a moment, in every "profiles"
// folder that holds it, before it goes to the Recycle Bin: "~deleting-" and
// tag in eight hex digits, short whatever the profile's name.
std::wstring DeletingFolderName(unsigned tag);

// Whether name is one of the program's own working folders (any case).
bool IsWorkingFolderName(std::wstring_view name);

// Whether name can be a new backup's profile: a plain folder name
// (IsPlainFileName) directly under "profiles" that every path of a backup
// can reach: none of the run's own folder names, nothing too long for the
// profile's paths and their temporary copies.
bool IsValidProfileName(const DockFolder& dock, std::wstring_view name);

// The words of a run without a window for a name from its command line
// that can be no profile's, and for one the list does not show.
std::wstring NotAProfileNameText(std::wstring_view name);
std::wstring NoSuchProfileText(std::wstring_view name);
