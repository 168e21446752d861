/*
 * Compares file names and paths by Windows' ordinal rule without regard to case, and tests what
 * form a name or path has. SameFileName is the base: the substring search, the device names and
 * the path comparison go through it. The name tests build on one another, IsPlainFileName adding
 * its conditions to those of IsSingleName. Nothing here keeps state, and only LongPathForm, with
 * SameFile through it, asks the file system; the rest judge by the text alone.
 */
#include "common/FileNames.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

namespace {
constexpr std::wstring_view kLiteralPrefix = L"\\\\?\\";
constexpr std::size_t kLongestName = 255;  // characters in one file or folder name

// The characters Windows refuses in a file name.
bool IsForbiddenCharacter(wchar_t c) {
    return c < 32 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos;
}

// Windows opens a device instead of a file for these names, also when an
// extension follows ("con.txt") or blanks stand before the extension.
bool IsDeviceName(std::wstring_view name) {
    // A name without a dot is taken whole; "con .txt" is cut to "con " here and to "con" by the
    // loop below.
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    static constexpr std::array<std::wstring_view, 6> kPlain = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (auto device : kPlain)
        if (SameFileName(base, device)) return true;
    if (base.size() != 4) return false;
    const std::wstring_view prefix = base.substr(0, 3);
    if (!SameFileName(prefix, L"COM") && !SameFileName(prefix, L"LPT")) return false;
    // COM0-COM9 and the superscript digits one to three, which Windows
    // treats as COM1-COM3 too.
    const wchar_t digit = base[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

std::wstring Plain(std::wstring_view path) {
    std::wstring plain(path);
    for (wchar_t& c : plain)
        if (c == L'/') c = L'\\';
    // The separators are turned first, so that "//?/C:/a" shows the prefix here too and ends as
    // "C:\a".
    if (std::wstring_view(plain).starts_with(kLiteralPrefix)) plain.erase(0, kLiteralPrefix.size());
    return plain;
}
}  // namespace

bool SameFileName(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool ContainsFileName(std::wstring_view text, std::wstring_view part) {
    if (part.size() > text.size()) return false;
    // With "app.EXE" and "p.exe", at can run from 0 to 2, and the match comes at 2.
    for (size_t at = 0; at + part.size() <= text.size(); ++at)
        if (SameFileName(text.substr(at, part.size()), part)) return true;
    return false;
}

bool IsSingleName(std::wstring_view name) {
    return !name.empty() && name.size() <= kLongestName && name != L"." && name != L".." &&
           std::none_of(name.begin(), name.end(), IsForbiddenCharacter);
}

bool IsPlainFileName(std::wstring_view name) {
    // IsSingleName stands first because back() needs a name that is not empty.
    return IsSingleName(name) && name.back() != L' ' && name.back() != L'.' &&
           name.find(L'\x7F') == std::wstring_view::npos && !IsDeviceName(name);
}

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsFullPath(std::wstring_view path) {
    const bool driveLetter = !path.empty() && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    if (path.size() >= 3 && driveLetter && path[1] == L':' && IsPathSeparator(path[2])) return true;
    // "\\?\C:\a" passes here too, its third character being "?". "C:a" passes neither test, nor
    // does "//server", since only backslashes open a share.
    return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\';
}

std::wstring WithoutTrailingSeparator(std::wstring path) {
    while (path.size() > 3 && IsPathSeparator(path.back())) path.pop_back();
    return path;
}

bool SamePath(std::wstring_view a, std::wstring_view b) { return SameFileName(Plain(a), Plain(b)); }

bool SameFile(const std::wstring& a, const std::wstring& b) {
    // The texts are compared first, so the disk is asked only when they differ.
    return SamePath(a, b) || SamePath(LongPathForm(a), LongPathForm(b));
}

std::wstring LongPathForm(const std::wstring& path) {
    std::wstring longPath(32768, L'\0');
    const DWORD length = ::GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
    // 0 is a failure, such as a path that does not exist; a result not below the buffer's size is
    // the room needed, not a length written.
    if (length == 0 || length >= longPath.size()) return path;
    longPath.resize(length);
    return longPath;
}
