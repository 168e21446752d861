#pragma once
// The folder layout is the program's whole data model: the dock, its three
// live files and our program lie in one folder, and each profile is a
// subfolder of "profiles" beside them holding copies of the three files.
// Every path is built from the program folder, never from the working
// directory.
//
// A dock installed under Program Files is an old 32-bit program that
// Windows redirects: the files it writes there go into a per-user copy of
// its folder under %LOCALAPPDATA%\VirtualStore, and from then on it reads
// each file from that copy where the copy has it. Our program is never
// redirected, so it follows the same rule itself, here and nowhere else:
// the dock's files are read where the dock reads them and written where the
// dock will read them, and profiles are kept in the per-user copy.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dock/DockExecutable.h"

// The dock's data files, in the order every operation handles them.
inline constexpr std::array<std::wstring_view, 3> kProfileFileSet = {
    L"DockItems.xml", L"DockletsData.xml", L"Settings.xml"};

inline constexpr std::wstring_view kProfilesFolderName = L"profiles";

// The full path with every 8.3 short name spelt long, without a trailing
// separator; as given, made full, when the path does not exist.
std::wstring LongFullPath(const std::wstring& path);

// The folders whose writes Windows redirects, and where the per-user copies
// go. Taken from the environment, which is enough and costs no library.
struct RedirectedFolders {
    std::wstring virtualStore;            // %LOCALAPPDATA%\VirtualStore
    std::vector<std::wstring> redirected;  // Program Files (both), the Windows folder, ProgramData
    // Each as a long full path without a trailing separator; a variable that
    // is not set is left out.
    static RedirectedFolders FromEnvironment();
};

// The per-user copy Windows keeps of programFolder, a long full path:
// virtualStore followed by the path without its drive, ending in a
// separator. Empty when programFolder is inside none of the redirected
// folders. Whether the copy exists is not asked.
std::wstring PerUserCopyPath(const std::wstring& programFolder, const RedirectedFolders& folders);

class DockFolder {
public:
    // programFolder may be given with or without its trailing separator.
    // The per-user copy is looked for once, here.
    explicit DockFolder(std::wstring programFolder);

    // The folder of the running executable, taken from its own full path.
    static DockFolder OfThisProgram();

    // {program folder}, ending in a separator.
    const std::wstring& Program() const noexcept { return program_; }
    // The per-user copy of the program folder that Windows made for the
    // dock, ending in a separator; empty when there is none or the program
    // folder is not redirected.
    const std::wstring& PerUserCopy() const noexcept { return perUser_; }
    // Where the dock's files and new profiles are written: the per-user copy
    // when there is one, else the program folder.
    const std::wstring& Written() const noexcept { return perUser_.empty() ? program_ : perUser_; }

    // {written}profiles\ , where new profiles go, ending in a separator.
    std::wstring Profiles() const;
    // Every "profiles" folder whose profiles the list shows: Profiles()
    // first, then the program folder's when the per-user copy is used.
    std::vector<std::wstring> AllProfiles() const;
    // {written}profiles\name , the profile's folder, no trailing separator.
    std::wstring Profile(std::wstring_view name) const;
    // A live data file where the dock reads it: the per-user copy's where it
    // is there, else the program folder's.
    std::wstring LiveFile(std::wstring_view file) const;
    // {written}file , where a restored data file goes.
    std::wstring LiveFileToWrite(std::wstring_view file) const;
    // A saved data file: the per-user copy's profile's where it is there,
    // else the program folder's; by its literal path, since a listed name
    // may be one that Windows would change in a plain path ("work.").
    std::wstring SavedFile(std::wstring_view name, std::wstring_view file) const;
    // The folder of a saved profile as a whole, by its literal path: the
    // per-user copy's where it is there, else the program folder's.
    std::wstring SavedProfile(std::wstring_view name) const;
    // {program folder}Tessarine.exe
    std::wstring DockExecutable() const;

private:
    std::wstring program_;
    std::wstring perUser_;
};
