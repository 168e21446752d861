#pragma once
// Everything the profile code does to files and folders on disk. Files are
// never rewritten in place: a copy goes to a temporary file beside its
// destination, is flushed, and replaces the destination in one rename, so a
// full disk, an I/O error or a crash leaves the old file or the new one and
// never half of one.
#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "profiles/HeldFileWaits.h"

// Every call of this unit that another program's hold on a file may refuse
// is tried again by the rule of HeldFileWaits, within the running
// operation's time.

// The system calls through which this unit reads and changes the disk, and
// the clock and pause of its waits. Tests put their own in place
// (ScopedDiskCalls) to lay out what Windows does and Wine does not, such as
// a folder that may not be renamed while a file in it is open, or a call
// that takes its time; the program never changes them.
struct DiskCalls : WaitClock {
    std::function<HANDLE(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags)> openFile;
    std::function<BOOL(const wchar_t* from, const wchar_t* to, DWORD flags)> moveFile;
    std::function<BOOL(const wchar_t* path)> deleteFile;
    std::function<BOOL(const wchar_t* path)> removeFolder;
    std::function<int(SHFILEOPSTRUCTW& operation)> shellFileOperation;
    std::function<BOOL(const wchar_t* path)> createFolder;
    // INVALID_FILE_ATTRIBUTES with the error set when it cannot be read.
    std::function<DWORD(const wchar_t* path)> getAttributes;
    std::function<BOOL(const wchar_t* path, DWORD attributes)> setAttributes;
    // The file search: the first entry matching pattern, and each next one.
    std::function<HANDLE(const wchar_t* pattern, WIN32_FIND_DATAW& found)> findFirst;
    std::function<BOOL(HANDLE search, WIN32_FIND_DATAW& found)> findNext;
    // Whether a folder deleted from the drive of path can be had back from
    // the Recycle Bin.
    std::function<bool(const wchar_t* path)> hasRecycleBin;
    // The system's own.
    static DiskCalls System();
};

// For tests: the calls in use while it lives.
class ScopedDiskCalls {
public:
    explicit ScopedDiskCalls(DiskCalls calls);
    ~ScopedDiskCalls();
    ScopedDiskCalls(const ScopedDiskCalls&) = delete;
    ScopedDiskCalls& operator=(const ScopedDiskCalls&) = delete;

private:
    DiskCalls previous_;
};

// Renames the file or folder from to to, which must not exist; a folder
// with everything in it. True when it is done.
bool RenameOnDisk(const std::wstring& from, const std::wstring& to);

// Puts the file from in the place of the file to, in one rename; a
// read-only destination is refused. True when to now holds what from held.
bool ReplaceFileOnDisk(const std::wstring& from, const std::wstring& to);

// Deletes one file; a read-only one is refused. True when it is gone.
bool DeleteFileOnDisk(const std::wstring& path);

// One entry of a folder, as the file search returns it.
struct FolderEntry {
    std::wstring_view name;
    DWORD attributes;
    // When the entry was last written, as the search found it: for a folder,
    // when a file in it was last added, removed or renamed.
    FILETIME lastWrite{};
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

// What a look at a path found: a refused look (another program holds the
// folder, the disk is gone) says nothing either way, and an operation that
// would act on the answer must not.
enum class Presence { Absent, Present, Unknown };
Presence PresenceOf(const std::wstring& path);

// The name of the folder name in folder (ending in a separator) as it is
// spelt on disk, which Windows finds by any case; absent when there is none
// (or only a file of that name). Unknown when the folder could not be read.
struct Spelling {
    Presence presence;
    std::wstring name;
    FILETIME lastWrite{};  // as the list finds it (FolderEntry::lastWrite)
};
Spelling FolderSpellingOnDisk(const std::wstring& folder, std::wstring_view name);

// Makes the folder; one that exists already is fine. The result is not
// needed: a folder that could not be made shows as the copies into it failing.
// The error of the making is left for GetLastError.
void CreateFolder(const std::wstring& path);

// Whether a folder (not a file) stands at path.
bool IsFolder(const std::wstring& path);

// Whether a file stands at path that the user made read-only: a plain file
// copy refuses to replace it, and so does every operation of ours.
bool IsReadOnlyFile(const std::wstring& path);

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
    // Whether Windows refused the temporary file: the destination's folder
    // may not be written, and no wait was spent on it.
    bool WritingRefused() const noexcept { return writingRefused_; }
    // True when the destination now holds the copy.
    bool Commit();

private:
    std::wstring destination_;
    std::wstring temporary_;  // empty once committed or when none was made
    bool ready_ = false;
    bool writingRefused_ = false;
};

// Both steps at once: true when to holds a full copy of from. A read-only or
// locked destination is left as it was, and no temporary file stays behind.
bool CopyFileSafely(const std::wstring& from, const std::wstring& to);

// What WriteFileInPlace does with a file already at its place: fail and
// leave it, or replace it.
enum class ExistingFile { Fail, Replace };

// A file that another component writes by its path (the shell's shortcuts):
// write makes it under a temporary name of ours beside path
// (TemporaryNameFor), it is flushed to disk and put in place by one rename,
// over a file already there only when existing says Replace (Fail: a file
// there fails the write). Temporary
// copies of ours for path that a cut left behind go first. True when path
// now holds what write wrote; otherwise path is as it was and no temporary
// file stays behind.
bool WriteFileInPlace(const std::wstring& path, const std::function<bool(const std::wstring& temporary)>& write,
                      ExistingFile existing);

// WriteFileInPlace for a small file of ours that holds bytes.
bool WriteBytesInPlace(const std::wstring& path, std::string_view bytes, ExistingFile existing);

// The bytes of a small file of ours, up to most of them; nothing when it
// cannot be read.
std::optional<std::string> ReadSmallFile(const std::wstring& path, std::size_t most);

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

// Moves a profile folder with its contents to the Recycle Bin through the
// shell, under its own name, so that Explorer's Restore brings it back where
// it was; the shell shows no window of its own. True when the shell reports
// success and the folder is gone.
bool RecycleFolder(const std::wstring& path);

// Whether a folder removed from the drive of path goes to a Recycle Bin.
bool HasRecycleBin(const std::wstring& path);

// Removes folder with everything in it for good, through "\\?\" paths, so
// that a folder named like a device ("aux") or one whose paths are longer
// than the classic limit goes too. It never shows a window, so it also
// serves for the program's own working folders, in the automatic run too.
// Read-only files are removed as well; a link to a folder elsewhere is
// removed, never followed. True when the
// folder is gone; false when it was not there or something in it stayed.
// folder is a full path without a trailing separator.
bool RemoveFolderTree(const std::wstring& folder);
