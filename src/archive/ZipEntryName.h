#pragma once
// The names of an archive's entries, which come from whoever made the
// archive: read from their bytes, and checked before any of them becomes a
// path on this PC.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The entry's name as text: UTF-8 when the entry says so, else the code
// page the zip format was made with (437), as Explorer writes names.
// Nothing when UTF-8 is claimed and the bytes are not.
std::optional<std::wstring> EntryNameText(std::string_view bytes, std::uint16_t flags);

// Whether an entry of this name can only land inside the folder it is
// unpacked into, under the name it has: folders separated by "/", each part
// a plain file name (no drive, no "..", no colon, no device's name, nothing
// that Windows would change). A folder's entry ends in "/".
bool IsSafeEntryName(std::wstring_view name);

// The name as a key that is the same for every spelling Windows takes for
// one file ("Work/A.xml" and "work/a.XML"), without a folder's final "/".
std::wstring EntryNameKey(std::wstring_view name);
