#pragma once
// The steps a backup shares with the automatic run, which writes the same
// files with the same status lines into a staging folder first.
#include <string>
#include <string_view>

#include "profiles/DockFolder.h"
#include "profiles/StatusSink.h"

// Copies the three live files into folder (ending in a separator), each
// safely; writes "Backup of <file> failed!" for each copy that fails and goes
// on. True when all three were copied.
bool CopyLiveFilesInto(const DockFolder& dock, const std::wstring& folder, StatusSink& status);

// Backup "name" succeeded.
std::wstring BackupSucceededText(std::wstring_view name);

// Removes one of our own folders (staging, trash) for good; never shows a
// window, since the automatic run has none.
bool RemoveFolderQuietly(const std::wstring& path);
