#pragma once
// The two shell functions the program uses, taken from the shell's library
// when first needed: an interactive start that neither deletes a profile nor
// starts the dock never loads it.
#include <windows.h>
#include <shellapi.h>

// SHFileOperationW; a non-zero result when the shell cannot be loaded.
int ShellFileOperation(SHFILEOPSTRUCTW& operation);

// ShellExecuteW; the result's meaning is the shell's (above 32: started).
HINSTANCE ExecuteThroughShell(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                              const wchar_t* directory, int show);
