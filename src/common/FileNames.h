#pragma once
// Comparing file names and paths the way Windows compares them: without
// regard to case, by the file system's own upper-case table rather than by
// the user's language.
#include <string>
#include <string_view>

// Whether two file names are the same to Windows.
bool SameFileName(std::wstring_view a, std::wstring_view b);

// Whether part occurs in text, compared as SameFileName compares ("app.EXE"
// holds "p.exe"). An empty part occurs in every text.
bool ContainsFileName(std::wstring_view text, std::wstring_view part);

// Whether name can only mean one entry directly in a folder: not empty, not
// "." or "..", no longer than a name in a folder can be, and none of the
// characters Windows refuses in a file name (separators, the drive and
// stream colon, wildcards, control characters).
bool IsSingleName(std::wstring_view name);

// Whether a file or folder of this name can be made and reached by a plain
// path and then shows as it was typed: a single name (IsSingleName) that
// does not end in a blank or a dot (Windows would drop them), holds no DEL
// character (allowed, but invisible) and is no device's name ("con",
// "aux.txt", "COM1"), for which Windows opens the device instead.
bool IsPlainFileName(std::wstring_view name);

// Whether c separates a path's folders: "\" or "/".
bool IsPathSeparator(wchar_t c);

// Whether path names its place by itself: on a drive ("C:\...", "C:/...")
// or on a share ("\\server\...").
bool IsFullPath(std::wstring_view path);

// path without its trailing separators, as Explorer shows a folder; a
// drive's root keeps its own, since "C:" alone means the drive's working
// directory.
std::wstring WithoutTrailingSeparator(std::wstring path);

// Whether two full paths name the same file to Windows: "/" is a separator
// as much as "\", and a path given with the "\\?\" prefix is the same path
// without it. Short (8.3) names and links are not resolved.
bool SamePath(std::wstring_view a, std::wstring_view b);

// Whether two paths name the same existing file, with the short (8.3)
// names in either spelt long first (LongPathForm), then as SamePath.
bool SameFile(const std::wstring& a, const std::wstring& b);

// The long form of an existing path, as the system names a running
// executable ("C:\Program Files\..." for "C:\PROGRA~1\..."); the path as
// given when it cannot be had.
std::wstring LongPathForm(const std::wstring& path);
