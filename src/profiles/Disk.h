#pragma once
// Folder work on disk that the shell cannot do for us.
#include <string>

// Removes folder with everything in it for good, through "\\?\" paths, so
// that a folder named like a device ("aux") or one whose paths are longer
// than the classic limit goes too. Read-only files are removed as well; a
// link to a folder elsewhere is removed, never followed. True when the
// folder is gone; false when it was not there or something in it stayed.
// folder is a full path without a trailing separator.
bool RemoveFolderTree(const std::wstring& folder);
