#pragma once
// Copying a file so that the destination is never half-written: the bytes go
// to a temporary file beside the destination first, are flushed to disk, and
// only then replace the destination in one rename. A copy that fails on the
// way (disk full, an I/O error, a locked source) leaves the destination as it
// was and removes its temporary file.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// True when to holds a full copy of from.
bool CopyFileSafely(const std::wstring& from, const std::wstring& to);

// Copies the folder from, with everything in it, into the folder to (made
// when it does not exist), each file by CopyFileSafely. Entries directly in
// from whose names are in leaveOut (any case) are not copied. True only when
// every file arrived whole: the shell's folder copy can report success for
// files it could not finish.
bool CopyFolderSafely(const std::wstring& from, const std::wstring& to,
                      std::span<const std::wstring_view> leaveOut = {});

// The temporary names a copy into file uses: the file's name, ".~", eight hex
// digits and ".partial", so they never end in ".xml" and are never taken for
// one of the dock's files.
std::wstring TemporaryNameFor(std::wstring_view file, unsigned tag);
// The longest temporary name a copy of any of the dock's files uses.
std::size_t LongestTemporaryName();
