#pragma once
// The shell functions the program uses, taken from the shell's library when
// first needed: an interactive start that neither deletes a profile, starts
// the dock nor makes a shortcut never loads it.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

// SHFileOperationW; a non-zero result when the shell cannot be loaded.
int ShellFileOperation(SHFILEOPSTRUCTW& operation);

// Whether what the shell deletes from the drive of path with its undo goes
// to a Recycle Bin (a fixed drive whose bin the shell can query), rather
// than for good.
bool DriveHasRecycleBin(const std::wstring& path);

// ShellExecuteW; the result's meaning is the shell's (above 32: started).
HINSTANCE ExecuteThroughShell(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                              const wchar_t* directory, int show);

// The same through ShellExecuteExW, where the shell shows no box of its own
// when it cannot start file (missing, or no program): the caller tells it,
// by the result. True when the shell started it.
bool ExecuteWithoutShellBoxes(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                              const wchar_t* directory, int show);

// Whether a result of ExecuteThroughShell is a start: the shell's old
// convention gives its error codes as values up to 32.
inline bool StartedByShell(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

// Opens folder in Explorer, through the shell's "open"; true when the shell
// started it.
bool OpenInExplorer(HWND owner, const std::wstring& folder);

// Where one of the user's folders is (FOLDERID_Desktop, FOLDERID_Startup,
// ...), as SHGetKnownFolderPath says, without a trailing separator; made
// first when create is set and it does not exist. Empty when the system
// has no such folder or the shell cannot be loaded.
std::wstring KnownFolderPath(const KNOWNFOLDERID& folder, bool create = false);
