/*
 * Gives a test a dock folder of its own and the means to fill it, read it back and compare it.
 * Each profile file it lays down carries a tag and its own name, so TagsIn can tell which set a
 * file came from and whether it is still whole. path_ ends in a separator, and the methods append
 * names to it directly.
 */
#include "support/TempDockFolder.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>

#include "common/Text.h"
#include "common/UniqueHandle.h"
#include "profiles/Disk.h"

namespace {
std::wstring TempRoot() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, length);
}

void CollectTree(const std::wstring& root, const std::wstring& relative, std::vector<std::wstring>& out) {
    WIN32_FIND_DATAW entry{};
    UniqueFindHandle search(::FindFirstFileW((root + relative + L"*").c_str(), &entry));
    if (!search) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = relative + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(child + L"\\");
            CollectTree(root, child + L"\\", out);
        } else {
            out.push_back(child);
        }
    } while (::FindNextFileW(search.get(), &entry));
}
}  // namespace

std::string FileContent(const std::string& tag, std::wstring_view file) {
    std::string content = "<";
    content += Utf8FromWide(file);
    content += " tag=\"" + tag + "\"/>\r\n";
    return content;
}

TempDockFolder::TempDockFolder(const std::wstring& subfolderName, const std::wstring& root) {
    // The process id keeps test programs that run side by side apart, the counter the folders
    // within one: process 4120 gets tpm-4120-0, then tpm-4120-1. A root that is given has to end
    // in a separator.
    static std::atomic<unsigned> counter{0};
    const std::wstring parent =
        (root.empty() ? TempRoot() : root) + L"tpm-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
    // Process ids come round again: what an earlier test program left under
    // this name is not this test's.
    RemoveTree(parent);
    path_ = parent + L"\\" + subfolderName + L"\\";
    MakeFolder(path_);
}

TempDockFolder::~TempDockFolder() {
    // The unique parent goes too.
    std::wstring parent = path_.substr(0, path_.size() - 1);
    // From C:\T\tpm-7-0\places this leaves C:\T\tpm-7-0. It goes up one level only, so
    // subfolderName has to be a single name.
    parent = parent.substr(0, parent.find_last_of(L'\\'));
    RemoveTree(parent);
}

void TempDockFolder::WriteLiveFiles(const std::string& tag) {
    for (auto file : kProfileFileSet) WriteFileBytes(path_ + std::wstring(file), FileContent(tag, file));
}

void TempDockFolder::WriteProfile(const std::wstring& name, const std::string& tag) {
    MakeFolder(path_ + L"profiles\\" + name);
    for (auto file : kProfileFileSet)
        WriteFileBytes(path_ + L"profiles\\" + name + L"\\" + std::wstring(file), FileContent(tag, file));
}

void TempDockFolder::WriteGenerations(std::initializer_list<std::string> tags) {
    int generation = 1;
    for (const std::string& tag : tags) WriteProfile(L"autobackup-" + std::to_wstring(generation++), tag);
}

// An empty list means that there is no such profile; a profile folder without its files gives a
// list of empty tags instead.
std::vector<std::string> TempDockFolder::ProfileTags(const std::wstring& name) const {
    if (!FolderExists(Dock().Profile(name))) return {};
    return TagsIn(Dock().Profile(name) + L'\\');
}

// Gives one entry for each file of kProfileFileSet, in that order: empty for a file that cannot be
// opened, ? for unexpected bytes, else the tag.
std::vector<std::string> TempDockFolder::TagsIn(const std::wstring& folder) {
    std::vector<std::string> tags;
    for (auto file : kProfileFileSet) {
        const auto bytes = ReadFileBytes(folder + std::wstring(file));
        if (!bytes) {
            tags.emplace_back();
            continue;
        }
        // The tag stands between the first and the last double quote.
        const size_t open = bytes->find('"');
        const size_t close = bytes->rfind('"');
        const std::string tag = open < close ? bytes->substr(open + 1, close - open - 1) : "";
        // Building the whole content again from the tag catches a file that was cut short, has
        // bytes added or belongs under another name. Without two quotes the tag is empty and this
        // gives ?.
        tags.push_back(FileContent(tag, file) == *bytes ? tag : "?");
    }
    return tags;
}

std::wstring TempDockFolder::CopyProgram(const std::wstring& exeName) const {
    const std::wstring target = path_ + exeName;
    if (!::CopyFileW((OutputFolder() + exeName).c_str(), target.c_str(), FALSE))
        throw std::runtime_error("cannot copy " + Utf8FromWide(exeName) + " into the dock folder");
    return target;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw std::runtime_error("cannot create " + Utf8FromWide(path));
    DWORD written = 0;
    if (!::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        throw std::runtime_error("cannot write " + Utf8FromWide(path));
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
    UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    return bytes;
}

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit too, so without the first check a
    // missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void MakeFolder(const std::wstring& path) {
    // Creates every missing level.
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        ::CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    ::CreateDirectoryW(path.c_str(), nullptr);
}

// The null zone means the current one, with daylight saving taken for the asked date. A failure
// marks the test as failed but does not stop it.
FILETIME FileTimeOfLocal(const LocalTime& local) {
    SYSTEMTIME asked{};
    asked.wYear = local.year;
    asked.wMonth = local.month;
    asked.wDay = local.day;
    asked.wHour = local.hour;
    asked.wMinute = local.minute;
    asked.wSecond = local.second;
    SYSTEMTIME universal{};
    FILETIME time{};
    if (!::TzSpecificLocalTimeToSystemTime(nullptr, &asked, &universal) || !::SystemTimeToFileTime(&universal, &time))
        ADD_FAILURE() << "not a moment of this time zone";
    return time;
}

// The null times stay as they are. A later change to the folder's entries can set its write time
// anew, so this comes after the files are written.
bool SetFolderWriteTime(const std::wstring& folder, const FILETIME& time) {
    // A folder opens as a handle only with the backup flag.
    const UniqueFileHandle handle(::CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return handle && ::SetFileTime(handle.get(), nullptr, nullptr, &time);
}

void RemoveTree(const std::wstring& path) {
    std::wstring folder = path;
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    RemoveFolderTree(folder);
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::wstring> TreeListing(const std::wstring& root) {
    std::vector<std::wstring> out;
    std::wstring base = root;
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    CollectTree(base, L"", out);
    std::sort(out.begin(), out.end());
    return out;
}

// root has to end in a separator here, as entries are appended to it as it stands. A folder and an
// empty file both map to an empty string; the separator ending a folder's key tells them apart.
Tree TreeWithBytes(const std::wstring& root) {
    Tree tree;
    for (const std::wstring& entry : TreeListing(root))
        tree[entry] = entry.back() == L'\\' ? std::string() : ReadFileBytes(root + entry).value_or("<unreadable>");
    return tree;
}

// Works on a tree listed from the dock folder or from its profiles folder. The separator in both
// prefixes keeps longer names in: taking out A leaves AB\x.ini.
Tree WithoutProfile(Tree tree, const std::wstring& name) {
    const std::wstring inProfiles = name + L"\\";
    const std::wstring inDock = L"profiles\\" + inProfiles;
    std::erase_if(tree, [&](const auto& entry) {
        return entry.first.starts_with(inProfiles) || entry.first.starts_with(inDock);
    });
    return tree;
}

namespace {
// Turns the Unix path into one on drive Z:, so /tmp/t becomes Z:\tmp\t\Trash\. Empty when the
// variable is unset, too long for the buffer or no absolute path.
std::wstring TestTrash() {
    wchar_t unixPath[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"XDG_DATA_HOME", unixPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || unixPath[0] != L'/') return {};
    std::wstring trash = L"Z:" + std::wstring(unixPath) + L"/Trash\\";
    for (wchar_t& c : trash)
        if (c == L'/') c = L'\\';
    return trash;
}
}  // namespace

std::wstring TestTrashFiles() {
    const std::wstring trash = TestTrash();
    return trash.empty() ? trash : trash + L"files\\";
}

void EmptyTestTrash() {
    const std::wstring trash = TestTrash();
    // With an empty path the loop would delete files and info in the working directory.
    if (trash.empty()) return;
    for (const wchar_t* part : {L"files", L"info"}) {
        RemoveTree(trash + part);
        MakeFolder(trash + part);
    }
}

std::wstring OutputFolder() {
    wchar_t buffer[32768];
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, 32768);
    std::wstring path(buffer, length);
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// The search runs over the path relative to root, so everything inside a folder with such a name
// is listed too, while root's own name does not count.
std::vector<std::wstring> OursLeftIn(const std::wstring& root) {
    std::vector<std::wstring> ours;
    for (const std::wstring& entry : TreeListing(root))
        if (entry.find(L".partial") != std::wstring::npos || entry.find(L"~") != std::wstring::npos)
            ours.push_back(entry);
    return ours;
}
