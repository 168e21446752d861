/*
 * Works out where the dock's files and profiles are read and written, choosing between the program
 * folder and the per-user copy Windows may keep of it. PerUserCopyPath finds the copy's path by
 * text alone, from folders named in the environment, and the DockFolder constructor keeps it only
 * if that folder exists. The path methods build on these two stored prefixes, both ending in a
 * separator; those that look for an existing file or saved profile ask the disk at each call.
 */
#include "profiles/DockFolder.h"

#include <windows.h>

#include "common/FileNames.h"
#include "common/OwnPath.h"
#include "profiles/Disk.h"

namespace {
bool EndsInSeparator(const std::wstring& path) { return !path.empty() && IsPathSeparator(path.back()); }

// Both calls tell the length they need when the buffer is too small.
template <typename Call>
std::wstring GrowingCall(const Call& call) {
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = call(text.data(), static_cast<DWORD>(text.size()));
        if (length == 0) return {};
        // A length below the buffer's size is success and leaves out the terminator; otherwise it
        // is the size needed, terminator included. A value of 300 characters first gives 301, and
        // with a buffer of 301 the next call gives 300.
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(length);
    }
}

std::wstring Environment(const wchar_t* name) {
    return GrowingCall([&](wchar_t* buffer, DWORD size) { return ::GetEnvironmentVariableW(name, buffer, size); });
}

// Whether path is folder or lies inside it; both long full paths without a
// trailing separator.
bool IsInside(const std::wstring& path, const std::wstring& folder) {
    if (folder.empty() || path.size() < folder.size()) return false;
    if (!SameFileName(std::wstring_view(path).substr(0, folder.size()), folder)) return false;
    // What follows the prefix must be a separator, or "C:\Program Files (x86)" would count as
    // inside "C:\Program Files".
    return path.size() == folder.size() || path[folder.size()] == L'\\' || EndsInSeparator(folder);
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The per-user copy exists only once Windows redirected a write of the
// dock's: then the dock reads its files from there.
std::wstring ExistingPerUserCopy(const std::wstring& programFolder) {
    // Short names are spelt out first because the redirected folders are compared as text:
    // "C:\PROGRA~1\Dock" would match none of them.
    const std::wstring copy = PerUserCopyPath(LongFullPath(programFolder), RedirectedFolders::FromEnvironment());
    return !copy.empty() && IsFolder(copy) ? copy : std::wstring();
}
}  // namespace

std::wstring LongFullPath(const std::wstring& path) {
    const std::wstring full =
        GrowingCall([&](wchar_t* buffer, DWORD size) { return ::GetFullPathNameW(path.c_str(), size, buffer, nullptr); });
    if (full.empty()) return WithoutTrailingSeparator(path);
    const std::wstring longPath =
        GrowingCall([&](wchar_t* buffer, DWORD size) { return ::GetLongPathNameW(full.c_str(), buffer, size); });
    return WithoutTrailingSeparator(longPath.empty() ? full : longPath);
}

RedirectedFolders RedirectedFolders::FromEnvironment() {
    RedirectedFolders folders;
    if (const std::wstring local = Environment(L"LOCALAPPDATA"); !local.empty())
        folders.virtualStore = LongFullPath(local) + L"\\VirtualStore";
    // In a 32-bit process "ProgramFiles" names the x86 folder and "ProgramW6432" the 64-bit one. A
    // folder listed twice does no harm, since the first match decides and gives the same result.
    for (const wchar_t* name :
         {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"SystemRoot", L"ProgramData"}) {
        const std::wstring folder = Environment(name);
        if (!folder.empty()) folders.redirected.push_back(LongFullPath(folder));
    }
    return folders;
}

std::wstring PerUserCopyPath(const std::wstring& programFolder, const RedirectedFolders& folders) {
    const std::wstring program = WithoutTrailingSeparator(programFolder);
    // Windows keeps the copy under the path without its drive: a folder
    // under C:\Program Files (x86) goes to VirtualStore\Program Files (x86).
    if (folders.virtualStore.empty() || program.size() < 3 || program[1] != L':' || program[2] != L'\\') return {};
    // Dropping two characters removes the drive but keeps the separator: with a store at "D:\VS",
    // "C:\Program Files\Dock" becomes "D:\VS\Program Files\Dock\".
    for (const std::wstring& redirected : folders.redirected)
        if (IsInside(program, redirected)) return WithoutTrailingSeparator(folders.virtualStore) + program.substr(2) + L'\\';
    return {};
}

DockFolder::DockFolder(std::wstring programFolder) : program_(std::move(programFolder)) {
    // The separator must be there before any other method runs, as they append names directly. A
    // copy that Windows makes after this point is not noticed by this object.
    if (!EndsInSeparator(program_)) program_ += L'\\';
    perUser_ = ExistingPerUserCopy(program_);
}

DockFolder DockFolder::OfThisProgram() {
    const std::wstring path = OwnExecutablePath();
    return DockFolder(path.substr(0, path.find_last_of(L'\\') + 1));
}

std::wstring DockFolder::Profiles() const {
    return Written() + std::wstring(kProfilesFolderName) + L'\\';
}

std::vector<std::wstring> DockFolder::AllProfiles() const {
    std::vector<std::wstring> folders{Profiles()};
    if (!perUser_.empty()) folders.push_back(program_ + std::wstring(kProfilesFolderName) + L'\\');
    return folders;
}

std::wstring DockFolder::Profile(std::wstring_view name) const {
    return Profiles() + std::wstring(name);
}

std::wstring DockFolder::LiveFile(std::wstring_view file) const {
    const std::wstring written = LiveFileToWrite(file);
    // Decided for each file by itself, so one live file may come from the copy and another from
    // the program folder. With a copy in use, a file found in neither gets the program folder's
    // path.
    return perUser_.empty() || Exists(written) ? written : program_ + std::wstring(file);
}

std::wstring DockFolder::LiveFileToWrite(std::wstring_view file) const {
    return Written() + std::wstring(file);
}

// A listed name may be one that Windows would change in a plain path ("work."
// beside "work"), so the profile's folder is reached by its literal path.
std::wstring DockFolder::SavedFile(std::wstring_view name, std::wstring_view file) const {
    const std::wstring saved = LiteralPath(Profile(name)) + L'\\' + std::wstring(file);
    if (perUser_.empty() || Exists(saved)) return saved;
    return LiteralPath(program_ + std::wstring(kProfilesFolderName) + L'\\' + std::wstring(name)) + L'\\' +
           std::wstring(file);
}

// Chooses by the folder, not by its files: if the copy's profile folder exists but lacks
// Settings.xml, this gives the copy's folder while SavedFile gives the program folder's path for
// that file.
std::wstring DockFolder::SavedProfile(std::wstring_view name) const {
    const std::wstring saved = LiteralPath(Profile(name));
    if (perUser_.empty() || Exists(saved)) return saved;
    return LiteralPath(program_ + std::wstring(kProfilesFolderName) + L'\\' + std::wstring(name));
}

std::wstring DockFolder::DockExecutable() const {
    return program_ + std::wstring(kDockExecutableName);
}
