#pragma once
// Restore and delete of one profile, and the copy of the live files that a
// backup (ProfileBackup.h) shares with the runs that keep them. Each reports
// every step through the status sink and never leaves a half-written file
// behind: a copy goes to a temporary file in the destination folder first
// and replaces the destination in one step.
#include <functional>
#include <string>
#include <string_view>

#include "profiles/DockFolder.h"
#include "profiles/KeepFailure.h"
#include "profiles/StatusSink.h"

// Which files a restore puts back: Settings.xml, and DockItems.xml with
// DockletsData.xml.
struct RestoreScope {
    bool settings;
    bool itemsAndDocklets;
    // Whether file, one of kProfileFileSet, is put back.
    bool Includes(std::wstring_view file) const { return file == L"Settings.xml" ? settings : itemsAndDocklets; }
    bool operator==(const RestoreScope&) const = default;
};

// The scope chosen by the restore options' index: 0 settings only, 1 items
// and docklets only, 2 the complete profile.
RestoreScope RestoreScopeOfIndex(int index);

// The folder of the profile name where new files go, by its literal path: a
// folder another tool made may have a name that Windows would change in a
// plain path ("work." would become "work"), and every operation must reach
// the profile the list shows. Its saved files are read through
// DockFolder::SavedFile, which reaches them the same way.
std::wstring ListedProfileFolder(const DockFolder& dock, std::wstring_view name);

// The folder that holds the files of the profile name, as Explorer should
// show it: the per-user copy's where the profile is there, else the program
// folder's.
std::wstring ProfileFolderToOpen(const DockFolder& dock, std::wstring_view name);

// Shows a folder to the user (Explorer, through the shell); true when it
// could. Tests record the call instead.
using FolderOpener = std::function<bool(const std::wstring& folder)>;

// Opens the profile's folder (ProfileFolderToOpen) through open; a red line
// when it cannot.
void OpenProfileFolder(const DockFolder& dock, std::wstring_view name, const FolderOpener& open, StatusSink& status);

// Copies the chosen files of the profile name over the live ones. True only
// when every file of the scope was restored.
bool RestoreProfile(const DockFolder& dock, std::wstring_view name, RestoreScope scope, StatusSink& status);

// Clears what a crash left half done, before the list is read: in the
// folder's turn, which settles the changes an earlier run left unfinished,
// the temporary copies of ours that a cut-off restore left beside the live
// files go. Skipped while another run of the program works on the folder,
// whose work they may be: a later start does it.
void RemoveLeftoverCopies(const DockFolder& dock);
// The copies alone, for a caller that has the folder's turn already.
void ClearCutOffWork(const DockFolder& dock);

// Deletes the profile name from every "profiles" folder that holds it,
// whole or not at all: each to the Recycle Bin under its own name, or for
// good where the drive keeps none (an olive line says so). A held file
// refuses the whole delete; the shell shows no window of its own.
void DeleteProfile(const DockFolder& dock, std::wstring_view name, StatusSink& status);

// The steps a backup (ProfileBackup.h) shares with the automatic run and the
// keep in "before-switch", which write the same files with the same status
// lines into a hidden folder first.

// What a copy of the live files does with one that does not exist.
enum class MissingLiveFile { Fails, LeftOut };

// Copies the three live files into folder (ending in a separator), each
// safely; writes "Backup of <file> failed!" for each copy that fails and goes
// on. True when all three were copied, or left out as missing. Each copy
// that fails is noted in failures too, where the caller gives them.
bool CopyLiveFilesInto(const DockFolder& dock, const std::wstring& folder, StatusSink& status,
                       MissingLiveFile missing = MissingLiveFile::Fails, KeepFailures* failures = nullptr);

// How a copy of the live files into a folder went.
struct LiveFilesCopy {
    bool allCopied = true;        // every file arrived, or counts as copied
    bool writingRefused = false;  // Windows refused a new file of ours there
};

// The copy under CopyLiveFilesInto, for a caller with its own rule for a
// live file that is not there and its own words for a refused folder: such
// a file is not copied when leftOut is given, and counts as copied when
// leftOut says so (it may write its line and carry an earlier copy along);
// without leftOut it is copied and fails like any other. Writes no line but
// "Backup of <file> failed!" for each copy that fails.
LiveFilesCopy CopyEachLiveFile(const DockFolder& dock, const std::wstring& folder, StatusSink& status,
                               KeepFailures* failures,
                               const std::function<bool(std::wstring_view file)>& leftOut);

// Backup of <file> failed!
std::wstring BackupOfFileFailedText(std::wstring_view file);

// Backup "name" succeeded.
std::wstring BackupSucceededText(std::wstring_view name);
