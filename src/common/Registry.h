#pragma once
// Reading the registry's values: the Run keys that start programs at log-in
// and Windows' list of the start-up entries the user turned off. The
// registry's library is taken from the system folder when first needed, so
// that a start of the program that never looks never loads it.
#include <windows.h>

#include <string>
#include <vector>

struct RegistryValue {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    // The text of a string value, an expandable one with its variables
    // expanded; empty for a value of another type.
    std::wstring Text() const;
};

// Every value of the key subKey under root, read in the registry view
// (0 for the program's own, KEY_WOW64_32KEY or KEY_WOW64_64KEY); none when
// the key is not there or cannot be read.
std::vector<RegistryValue> RegistryValues(HKEY root, const wchar_t* subKey, REGSAM view = 0);
