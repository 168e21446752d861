#pragma once
// Libraries come from Windows' own folder only. The program lives in the
// dock's folder, which is often one that any program of the user can write
// to; a library put there under a system library's name must never be
// loaded into the program.
#include <windows.h>

// Restricts the search for every library loaded from now on to the system
// folder, where Windows can do that (8 and later, and 7 with its update
// KB2533623; looked up at run time). Call first thing in the program.
void KeepLibrarySearchToSystemFolder();

// A library of Windows' own by its file name, loaded from the system folder
// (by the restricted search, or else by its full path there) and kept for
// the program's life; null when it cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);

// A function of such a library, or null.
template <typename Function>
Function SystemFunction(HMODULE library, const char* name) {
    return library ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name))) : nullptr;
}
