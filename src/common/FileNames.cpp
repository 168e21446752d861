#include "common/FileNames.h"

#include <windows.h>

#include <string>

namespace {
constexpr std::wstring_view kLiteralPrefix = L"\\\\?\\";

std::wstring Plain(std::wstring_view path) {
    std::wstring plain(path);
    for (wchar_t& c : plain)
        if (c == L'/') c = L'\\';
    if (std::wstring_view(plain).starts_with(kLiteralPrefix)) plain.erase(0, kLiteralPrefix.size());
    return plain;
}
}  // namespace

bool SameFileName(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool SamePath(std::wstring_view a, std::wstring_view b) { return SameFileName(Plain(a), Plain(b)); }

std::wstring LongPathForm(const std::wstring& path) {
    std::wstring longPath(32768, L'\0');
    const DWORD length = ::GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
    if (length == 0 || length >= longPath.size()) return path;
    longPath.resize(length);
    return longPath;
}
