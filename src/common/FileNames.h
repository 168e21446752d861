#pragma once
// Comparing file names and paths the way Windows compares them: without
// regard to case, by the file system's own upper-case table rather than by
// the user's language.
#include <string>
#include <string_view>

// Whether two file names are the same to Windows.
bool SameFileName(std::wstring_view a, std::wstring_view b);

// Whether two full paths name the same file to Windows: "/" is a separator
// as much as "\", and a path given with the "\\?\" prefix is the same path
// without it. Short (8.3) names and links are not resolved.
bool SamePath(std::wstring_view a, std::wstring_view b);

// The long form of an existing path, as the system names a running
// executable ("C:\Program Files\..." for "C:\PROGRA~1\..."); the path as
// given when it cannot be had.
std::wstring LongPathForm(const std::wstring& path);
