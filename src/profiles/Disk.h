#pragma once
// Everything the profile code does to files and folders on disk. Files are
// never rewritten in place: a copy goes to a temporary file beside its
// destination, is flushed, and replaces the destination in one rename, so a
// full disk, an I/O error or a crash leaves the old file or the new one and
// never half of one.
#include <windows.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>

// One entry of a folder, as the file search returns it.
struct FolderEntry {
    std::wstring_view name;
    DWORD attributes;
    bool IsFolder() const noexcept { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};

// Calls visit for every entry of folder (with or without its trailing
// separator) but "." and "..", in the order the file search returns them,
// until visit returns false.
// True when every entry was visited; false when the folder could not be read
// or visit stopped the walk.
bool ForEachEntry(const std::wstring& folder, const std::function<bool(const FolderEntry&)>& visit);

// Whether a file or folder of this path exists.
bool Exists(const std::wstring& path);

// Makes the folder; one that exists already is fine. The result is not
// needed: a folder that could not be made shows as the copies into it failing.
void CreateFolder(const std::wstring& path);

// Sets or clears the hidden attribute, which keeps a folder out of the list.
void SetHidden(const std::wstring& path, bool hidden);

// A file copy in two steps: the bytes go to a temporary file beside the
// destination and are flushed to disk; Commit then puts them in place by one
// rename. Until then the destination is untouched, so several copies can be
// made ready first and put in place together. A copy that is not committed
// removes its temporary file.
class StagedCopy {
public:
    // A read-only destination is refused, as a plain file copy refuses it.
    StagedCopy(const std::wstring& from, const std::wstring& to);
    StagedCopy(StagedCopy&& other) noexcept;
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;
    StagedCopy& operator=(StagedCopy&&) = delete;
    ~StagedCopy();

    // Whether the whole file is waiting in its temporary file.
    bool Ready() const noexcept { return ready_; }
    // True when the destination now holds the copy.
    bool Commit();

private:
    std::wstring destination_;
    std::wstring temporary_;  // empty once committed or when none was made
    bool ready_ = false;
};

// Both steps at once: true when to holds a full copy of from. A read-only or
// locked destination is left as it was, and no temporary file stays behind.
bool CopyFileSafely(const std::wstring& from, const std::wstring& to);

// Whether both files could be read whole and hold the same bytes. A file
// that is missing or cannot be read (another program holds it without
// sharing) makes them differ.
bool SameFileContents(const std::wstring& first, const std::wstring& second);

// Copies the folder from, with everything in it, into the folder to (made
// when it does not exist), each file by CopyFileSafely. Entries directly in
// from whose names leaveOut accepts are not copied, nor are links to folders
// (junctions, symbolic links), which are never walked through. True only
// when every file arrived whole: the shell's folder copy can report success
// for files it could not finish.
bool CopyFolderSafely(const std::wstring& from, const std::wstring& to,
                      const std::function<bool(std::wstring_view)>& leaveOut = {});

// The temporary names a copy into file uses: the file's name, ".~", eight hex
// digits and ".partial", so they never end in ".xml" and are never taken for
// one of the dock's files.
std::wstring TemporaryNameFor(std::wstring_view file, unsigned tag);

// Whether name is one of those temporary names for file, exactly: a copy
// of ours that a crash cut off.
bool IsTemporaryCopyOf(std::wstring_view name, std::wstring_view file);

// Removes the temporary copies of ours for these files that lie directly in
// folder, and nothing else. One still held open (by another copy of the
// program at work) cannot be removed and stays.
void RemoveTemporaryCopies(const std::wstring& folder, std::span<const std::wstring_view> files);

// The same path in the form Windows takes literally ("\\?\"): its last name
// kept exactly as it is (a trailing dot or blank, a device's name), no
// length limit. The folders above it are made full as Windows reads them.
// Empty when path has no folder.
std::wstring LiteralPath(const std::wstring& path);

// Removes a profile folder and its contents for good through the shell, which
// may show its own error messages; true when the shell reports success.
bool DeleteFolder(const std::wstring& path);

// Removes folder with everything in it for good, through "\\?\" paths, so
// that a folder named like a device ("aux") or one whose paths are longer
// than the classic limit goes too. It never shows a window, so it also
// serves for the program's own working folders, in the automatic run too.
// Read-only files are removed as well; a link to a folder elsewhere is
// removed, never followed. True when the
// folder is gone; false when it was not there or something in it stayed.
// folder is a full path without a trailing separator.
bool RemoveFolderTree(const std::wstring& folder);
