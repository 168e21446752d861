#pragma once
// A fresh dock folder per test, under the temporary folder, removed again at
// the end of the test.
#include <windows.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "profiles/DockFolder.h"

class TempDockFolder {
public:
    // subfolderName lets a test choose a folder name with blanks or
    // non-ASCII characters; a unique suffix keeps tests apart. root, ending
    // in a separator, puts the unique folder elsewhere than under the
    // temporary folder.
    explicit TempDockFolder(const std::wstring& subfolderName = L"dock", const std::wstring& root = L"");
    TempDockFolder(const TempDockFolder&) = delete;
    TempDockFolder& operator=(const TempDockFolder&) = delete;
    ~TempDockFolder();

    // The program folder, with its trailing separator.
    const std::wstring& Path() const noexcept { return path_; }
    DockFolder Dock() const { return DockFolder(path_); }

    // Writes the three live files with contents that name the tag and file.
    void WriteLiveFiles(const std::string& tag);
    // Writes the three files of a profile, made by hand.
    void WriteProfile(const std::wstring& name, const std::string& tag);
    // Writes the automatic run's generations autobackup-1 (the first tag)
    // to autobackup-3, as WriteProfile does.
    void WriteGenerations(std::initializer_list<std::string> tags);
    // The tag each live file was written with (by WriteLiveFiles, or by
    // WriteProfile and a restore), in kProfileFileSet's order: "?" for a
    // file that holds anything else, "" for one that is missing.
    std::vector<std::string> LiveTags() const { return TagsIn(path_); }
    // The same for the saved files of the profile name; no tags at all when
    // there is no such folder.
    std::vector<std::string> ProfileTags(const std::wstring& name) const;
    // The same for the three files in folder (ending in a separator).
    static std::vector<std::string> TagsIn(const std::wstring& folder);
    // Copies a program of the build's output folder into the dock folder.
    std::wstring CopyProgram(const std::wstring& exeName) const;

private:
    std::wstring path_;
};

// Files by full path; the helpers throw on nothing, a missing file reads as
// nullopt.
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::optional<std::string> ReadFileBytes(const std::wstring& path);
bool FolderExists(const std::wstring& path);
bool FileExists(const std::wstring& path);
void MakeFolder(const std::wstring& path);
// A date and time in this machine's time zone, as the file system keeps the
// moment: what a folder written then carries.
struct LocalTime {
    WORD year, month, day, hour, minute, second = 0;
};
FILETIME FileTimeOfLocal(const LocalTime& local);
// Sets a folder's last-write time, as if something had been written into
// it then; true when it was set.
bool SetFolderWriteTime(const std::wstring& folder, const FILETIME& time);
void RemoveTree(const std::wstring& path);
// Every file and folder below root, relative to it, sorted.
std::vector<std::wstring> TreeListing(const std::wstring& root);
// names in order, for comparing what a list shows with what is expected.
std::vector<std::wstring> Sorted(std::vector<std::wstring> names);
// Every file and folder below root, relative to it, that carries a name of
// the program's own: a temporary copy (".partial") or a working folder
// ("~..."). What an operation must never leave behind.
std::vector<std::wstring> OursLeftIn(const std::wstring& root);
// Every file and folder below root, relative to it, with its bytes, to see
// what changed; folders end in a separator and hold no bytes.
using Tree = std::map<std::wstring, std::string>;
Tree TreeWithBytes(const std::wstring& root);
// tree, of the dock folder or of "profiles", without the profile name and
// everything in it.
Tree WithoutProfile(Tree tree, const std::wstring& name);

// The Recycle Bin of the tests: Wine keeps it in the XDG trash below
// XDG_DATA_HOME, which the tests point into the build folder; the folder
// that holds what was deleted, as Windows reaches it ("Z:\..."), with its
// trailing separator. Empty when XDG_DATA_HOME is not set.
std::wstring TestTrashFiles();
// Empties it, so that what a test deletes is all it holds (and the shell,
// which counts what a bin holds, is not slowed by earlier tests).
void EmptyTestTrash();

// The folder of the running test program, with a trailing separator: the
// build's output folder, where the real programs lie too.
std::wstring OutputFolder();

// Content a test writes into a live or saved file: tag and file name.
std::string FileContent(const std::string& tag, std::wstring_view file);
