/*
 * Copies single files and whole folders, reporting success or failure as a bool and leaving the
 * messages to the caller. CopyFileSafely first turns away a destination it must not replace, then
 * claims a temporary name, fills that file and closes both handles before the rename.
 * CopyFolderSafely walks the tree by calling itself for folders and CopyFileSafely for files. It
 * stops at the first failure, and what it copied until then stays in the destination.
 */
#include "profiles/SafeCopy.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "common/UniqueHandle.h"
#include "profiles/DockFolder.h"

namespace {
constexpr std::wstring_view kTemporaryMark = L".~";
constexpr std::wstring_view kTemporaryEnd = L".partial";
constexpr std::size_t kTagDigits = 8;

// Keeps the trailing separator, so a name can be appended directly. A bare file name gives an
// empty folder, and the temporary file then lands in the current directory, as the destination
// itself does.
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
    // Only a starting point that differs between runs; that the name is new is ensured by
    // CREATE_NEW, not by this number.
    unsigned tag = ::GetCurrentProcessId() * 2654435761u ^ ::GetTickCount();
    for (int attempt = 0; attempt < 16; ++attempt, tag = tag * 1103515245u + 12345u) {
        temporaryPath = folder + TemporaryNameFor(file, tag);
        UniqueFileHandle handle(::CreateFileW(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        // Only a name already taken is worth another tag. Any other error, such as a denied
        // folder, would meet every name, so the empty handle goes back at once.
        if (handle || ::GetLastError() != ERROR_FILE_EXISTS) return handle;
    }
    return UniqueFileHandle();
}

bool CopyContents(HANDLE source, HANDLE target) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return false;
        // A successful read of zero bytes is the end of the file.
        if (read == 0) break;
        DWORD written = 0;
        if (!::WriteFile(target, buffer.data(), read, &written, nullptr) || written != read) return false;
    }
    // The data must be on disk before the rename makes it the destination,
    // or a crash could leave a renamed but empty file.
    if (!::FlushFileBuffers(target)) return false;
    FILETIME created{}, accessed{}, written{};
    // The copy carries the source's last-write time. Failing to set it does not fail the copy, as
    // the contents are whole.
    if (::GetFileTime(source, &created, &accessed, &written)) ::SetFileTime(target, nullptr, nullptr, &written);
    return true;
}
}  // namespace

std::wstring TemporaryNameFor(std::wstring_view file, unsigned tag) {
    wchar_t digits[kTagDigits + 1];
    // Padded to eight digits, so tag 0x1A2B for "a.xml" gives "a.xml.~00001A2B.partial".
    std::swprintf(digits, kTagDigits + 1, L"%08X", tag);
    return std::wstring(file) + std::wstring(kTemporaryMark) + digits + std::wstring(kTemporaryEnd);
}

std::size_t LongestTemporaryName() {
    std::size_t longest = 0;
    // Tag 0 serves for measuring, since each tag prints as eight digits.
    for (auto file : kProfileFileSet) longest = std::max(longest, TemporaryNameFor(file, 0).size());
    return longest;
}

bool CopyFileSafely(const std::wstring& from, const std::wstring& to) {
    // A read-only destination is not replaced, as a plain file copy would
    // refuse it too; a rename over it would go through on some systems.
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so it is ruled out first; otherwise a destination
    // that does not exist yet would look read-only.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;

    UniqueFileHandle source(::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source) return false;

    std::wstring temporaryPath;
    UniqueFileHandle target = CreateTemporaryBeside(to, temporaryPath);
    if (!target) return false;

    const bool copied = CopyContents(source.get(), target.get());
    // The temporary file was opened without sharing, so the rename below would fail while this
    // handle is open.
    target.reset();
    source.reset();
    if (copied && ::MoveFileExW(temporaryPath.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    ::DeleteFileW(temporaryPath.c_str());
    return false;
}

bool CopyFolderSafely(const std::wstring& from, const std::wstring& to, std::span<const std::wstring_view> leaveOut) {
    if (!::CreateDirectoryW(to.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    WIN32_FIND_DATAW entry{};
    UniqueFindHandle search(::FindFirstFileW((from + L"\\*").c_str(), &entry));
    if (!search) return false;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        // The lengths are passed along because a string_view need not end in a null.
        if (std::any_of(leaveOut.begin(), leaveOut.end(), [&](std::wstring_view left) {
                return ::CompareStringOrdinal(name.data(), static_cast<int>(name.size()), left.data(),
                                              static_cast<int>(left.size()), TRUE) == CSTR_EQUAL;
            }))
            continue;
        const std::wstring source = from + L'\\' + name;
        const std::wstring target = to + L'\\' + name;
        // leaveOut is not handed down, so a file of the same name deeper in the tree is still
        // copied.
        const bool copied = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? CopyFolderSafely(source, target)
                                                                               : CopyFileSafely(source, target);
        if (!copied) return false;
    } while (::FindNextFileW(search.get(), &entry));
    // FindNextFileW returns false both at the end and on an error; only the last error tells a
    // complete listing from a broken one.
    return ::GetLastError() == ERROR_NO_MORE_FILES;
}
