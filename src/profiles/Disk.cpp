#include "profiles/Disk.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "common/Shell.h"
#include "common/UniqueHandle.h"

namespace {
constexpr std::wstring_view kTemporaryMark = L".~";
constexpr std::wstring_view kTemporaryEnd = L".partial";
constexpr std::size_t kTagDigits = 8;

// folder, a separator unless it ends in one, and name.
std::wstring JoinPath(const std::wstring& folder, std::wstring_view name) {
    const bool endsInSeparator = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
    return folder + (endsInSeparator ? L"" : L"\\") + std::wstring(name);
}

std::wstring FolderOf(const std::wstring& path) {
    const auto at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

std::wstring FileNameOf(const std::wstring& path) {
    const auto at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

// Creates a temporary file of our own beside the destination; CREATE_NEW
// makes sure we never write into a file someone else holds.
UniqueFileHandle CreateTemporaryBeside(const std::wstring& to, std::wstring& temporaryPath) {
    const std::wstring folder = FolderOf(to);
    const std::wstring file = FileNameOf(to);
    unsigned tag = ::GetCurrentProcessId() * 2654435761u ^ ::GetTickCount();
    for (int attempt = 0; attempt < 16; ++attempt, tag = tag * 1103515245u + 12345u) {
        temporaryPath = folder + TemporaryNameFor(file, tag);
        UniqueFileHandle handle(::CreateFileW(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        if (handle || ::GetLastError() != ERROR_FILE_EXISTS) return handle;
    }
    return UniqueFileHandle();
}

bool CopyContents(HANDLE source, HANDLE target) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return false;
        if (read == 0) break;
        DWORD written = 0;
        if (!::WriteFile(target, buffer.data(), read, &written, nullptr) || written != read) return false;
    }
    // The data must be on disk before the rename makes it the destination,
    // or a crash could leave a renamed but empty file.
    if (!::FlushFileBuffers(target)) return false;
    FILETIME created{}, accessed{}, written{};
    if (::GetFileTime(source, &created, &accessed, &written)) ::SetFileTime(target, nullptr, nullptr, &written);
    return true;
}

void ClearReadOnly(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

// folder is already literal and is no link.
bool RemoveLiteralTree(const std::wstring& folder) {
    bool allRemoved = true;
    ForEachEntry(folder, [&](const FolderEntry& entry) {
        const std::wstring path = JoinPath(folder, entry.name);
        ClearReadOnly(path, entry.attributes);
        bool removed;
        if (!entry.IsFolder())
            removed = ::DeleteFileW(path.c_str()) != FALSE;
        else if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            removed = ::RemoveDirectoryW(path.c_str()) != FALSE;  // the link only
        else
            removed = RemoveLiteralTree(path);
        allRemoved = allRemoved && removed;
        return true;
    });
    return ::RemoveDirectoryW(folder.c_str()) != FALSE && allRemoved;
}

}  // namespace

// Windows no longer tidies a literal path, so the folder it lies in is made
// full first.
std::wstring LiteralPath(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\")) return path;
    const std::size_t split = path.find_last_of(L"\\/");
    if (split == std::wstring::npos) return {};
    const std::wstring parent = path.substr(0, split + 1);
    std::wstring full(::GetFullPathNameW(parent.c_str(), 0, nullptr, nullptr), L'\0');
    if (full.empty()) return {};
    full.resize(::GetFullPathNameW(parent.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    if (!full.empty() && full.back() != L'\\') full += L'\\';
    full += path.substr(split + 1);
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void CreateFolder(const std::wstring& path) { ::CreateDirectoryW(path.c_str(), nullptr); }

void SetHidden(const std::wstring& path, bool hidden) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    ::SetFileAttributesW(path.c_str(), hidden ? attributes | FILE_ATTRIBUTE_HIDDEN : attributes & ~FILE_ATTRIBUTE_HIDDEN);
}

std::wstring TemporaryNameFor(std::wstring_view file, unsigned tag) {
    wchar_t digits[kTagDigits + 1];
    std::swprintf(digits, kTagDigits + 1, L"%08X", tag);
    return std::wstring(file) + std::wstring(kTemporaryMark) + digits + std::wstring(kTemporaryEnd);
}

StagedCopy::StagedCopy(const std::wstring& from, const std::wstring& to) : destination_(to) {
    // A read-only destination is not replaced, as a plain file copy would
    // refuse it too; a rename over it would go through on some systems.
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return;
    UniqueFileHandle source(::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source) return;
    UniqueFileHandle target = CreateTemporaryBeside(to, temporary_);
    if (!target) {
        temporary_.clear();
        return;
    }
    ready_ = CopyContents(source.get(), target.get());
}

StagedCopy::StagedCopy(StagedCopy&& other) noexcept
    : destination_(std::move(other.destination_)),
      temporary_(std::exchange(other.temporary_, std::wstring())),
      ready_(std::exchange(other.ready_, false)) {}

StagedCopy::~StagedCopy() {
    if (!temporary_.empty()) ::DeleteFileW(temporary_.c_str());
}

bool StagedCopy::Commit() {
    if (!ready_) return false;
    ready_ = false;
    if (!::MoveFileExW(temporary_.c_str(), destination_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;  // the destructor removes the temporary file
    temporary_.clear();
    return true;
}

bool CopyFileSafely(const std::wstring& from, const std::wstring& to) { return StagedCopy(from, to).Commit(); }

bool SameFileContents(const std::wstring& first, const std::wstring& second) {
    auto open = [](const std::wstring& path) {
        return UniqueFileHandle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    };
    const UniqueFileHandle a = open(first);
    const UniqueFileHandle b = open(second);
    LARGE_INTEGER sizeA{}, sizeB{};
    if (!a || !b || !::GetFileSizeEx(a.get(), &sizeA) || !::GetFileSizeEx(b.get(), &sizeB) ||
        sizeA.QuadPart != sizeB.QuadPart)
        return false;
    std::vector<char> bufferA(64 * 1024), bufferB(64 * 1024);
    for (;;) {
        DWORD readA = 0, readB = 0;
        if (!::ReadFile(a.get(), bufferA.data(), static_cast<DWORD>(bufferA.size()), &readA, nullptr) ||
            !::ReadFile(b.get(), bufferB.data(), static_cast<DWORD>(bufferB.size()), &readB, nullptr) ||
            readA != readB)
            return false;
        if (readA == 0) return true;
        if (!std::equal(bufferA.begin(), bufferA.begin() + readA, bufferB.begin())) return false;
    }
}

bool IsTemporaryCopyOf(std::wstring_view name, std::wstring_view file) {
    const std::size_t length = file.size() + kTemporaryMark.size() + kTagDigits + kTemporaryEnd.size();
    if (name.size() != length || !name.starts_with(file) || !name.ends_with(kTemporaryEnd)) return false;
    const std::wstring_view marked = name.substr(file.size(), kTemporaryMark.size() + kTagDigits);
    return marked.starts_with(kTemporaryMark) &&
           std::all_of(marked.begin() + kTemporaryMark.size(), marked.end(),
                       [](wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'); });
}

void RemoveTemporaryCopies(const std::wstring& folder, std::span<const std::wstring_view> files) {
    ForEachEntry(folder, [&](const FolderEntry& entry) {
        const bool ours = !entry.IsFolder() && std::any_of(files.begin(), files.end(), [&](std::wstring_view file) {
            return IsTemporaryCopyOf(entry.name, file);
        });
        // One that another copy of the program is still writing is held
        // open, cannot be removed, and stays.
        if (ours) ::DeleteFileW(JoinPath(folder, entry.name).c_str());
        return true;
    });
}

bool CopyFolderSafely(const std::wstring& from, const std::wstring& to,
                      const std::function<bool(std::wstring_view)>& leaveOut) {
    if (!::CreateDirectoryW(to.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    return ForEachEntry(from, [&](const FolderEntry& entry) {
        if (leaveOut && leaveOut(entry.name)) return true;
        // A link to a folder (a junction, a symbolic link) is left out, as
        // removal leaves its target alone: followed, one to a folder above
        // would be copied into itself until the paths grew too long.
        if (entry.IsFolder() && (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
        const std::wstring source = JoinPath(from, entry.name);
        const std::wstring target = JoinPath(to, entry.name);
        return entry.IsFolder() ? CopyFolderSafely(source, target) : CopyFileSafely(source, target);
    });
}

bool ForEachEntry(const std::wstring& folder, const std::function<bool(const FolderEntry&)>& visit) {
    const std::wstring pattern = JoinPath(folder, L"*");
    WIN32_FIND_DATAW found{};
    UniqueFindHandle search(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                               FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return false;
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (!visit(FolderEntry{name, found.dwFileAttributes})) return false;
    } while (::FindNextFileW(search.get(), &found));
    return ::GetLastError() == ERROR_NO_MORE_FILES;
}

bool DeleteFolder(const std::wstring& path) {
    // The shell takes a list of names, each ended by a null, the list by a
    // second one.
    std::wstring from = path;
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
    return ShellFileOperation(operation) == 0;
}

bool RemoveFolderTree(const std::wstring& folder) {
    const std::wstring literal = LiteralPath(folder);
    if (literal.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(literal.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    ClearReadOnly(literal, attributes);
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ::RemoveDirectoryW(literal.c_str()) != FALSE;
    return RemoveLiteralTree(literal);
}
