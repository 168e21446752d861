#include "profiles/Disk.h"

#include <windows.h>

#include "common/UniqueHandle.h"

namespace {
// The same path in the form that Windows takes literally: no device names,
// no trailing dots or blanks dropped, no length limit of MAX_PATH. Windows
// no longer tidies such a path, so the folder it lies in is made full first;
// the last name is kept exactly as it is.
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

bool IsDotEntry(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == L'\0') || (name[0] == L'.' && name[1] == L'.' && name[2] == L'\0');
}

void ClearReadOnly(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

// folder is already literal and is no link.
bool RemoveLiteralTree(const std::wstring& folder) {
    bool allRemoved = true;
    WIN32_FIND_DATAW entry{};
    UniqueFindHandle search(::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry,
                                               FindExSearchNameMatch, nullptr, 0));
    if (search) {
        do {
            if (IsDotEntry(entry.cFileName)) continue;
            const std::wstring path = folder + L'\\' + entry.cFileName;
            const DWORD attributes = entry.dwFileAttributes;
            ClearReadOnly(path, attributes);
            bool removed;
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
                removed = ::DeleteFileW(path.c_str()) != FALSE;
            else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                removed = ::RemoveDirectoryW(path.c_str()) != FALSE;  // the link only
            else
                removed = RemoveLiteralTree(path);
            allRemoved = allRemoved && removed;
        } while (::FindNextFileW(search.get(), &entry));
    }
    search.reset();  // an open search keeps the folder from going
    return ::RemoveDirectoryW(folder.c_str()) != FALSE && allRemoved;
}
}  // namespace

bool RemoveFolderTree(const std::wstring& folder) {
    const std::wstring literal = LiteralPath(folder);
    if (literal.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(literal.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    ClearReadOnly(literal, attributes);
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ::RemoveDirectoryW(literal.c_str()) != FALSE;
    return RemoveLiteralTree(literal);
}
