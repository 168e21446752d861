/*
 * Converts text between UTF-16 and byte encodings through the Windows conversion calls, and shapes
 * names, error codes and paths for display. Each conversion runs in two passes, one that measures
 * and one that fills a string of that length, so both must get the same code page and flags. Empty
 * input returns early, because the calls take a length of zero as an error. The functions share no
 * state.
 */
#include "common/Text.h"

#include <windows.h>

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // Messages that are not valid UTF-8 fall back to the ANSI code page
    // rather than turning into nothing.
    UINT codePage = CP_UTF8;
    // The strict flag makes malformed UTF-8 measure as 0; without it bad bytes would become
    // replacement characters and the fallback would not run.
    int length = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length == 0) {
        codePage = CP_ACP;
        length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::optional<std::wstring> WideFromCodePage(std::string_view bytes, unsigned codePage) {
    if (bytes.empty()) return std::wstring();
    const int size = static_cast<int>(bytes.size());
    // Only UTF-8 gets the strict flag here, since some other code pages reject it outright.
    const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int length = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring SystemErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores its own buffer's address through the cast pointer,
    // and LocalFree must release it.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : L"error " + std::to_wstring(code);
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    return text;
}

std::wstring Quoted(std::wstring_view text) { return L"\"" + std::wstring(text) + L"\""; }

std::wstring ShownName(std::wstring_view name) {
    std::size_t at = 0;
    for (std::size_t characters = 0; at < name.size(); ++characters) {
        // Tested before a character is taken: a name of 60 ends the loop and returns whole, one of
        // 61 is cut after its 60th.
        if (characters == kLongestShownName) return std::wstring(name.substr(0, at)) + L"...";
        const bool pair = IS_HIGH_SURROGATE(name[at]) && at + 1 < name.size() && IS_LOW_SURROGATE(name[at + 1]);
        at += pair ? 2 : 1;
    }
    return std::wstring(name);
}

std::wstring QuotedName(std::wstring_view name) { return Quoted(ShownName(name)); }

std::wstring WithVariablesExpanded(const std::wstring& text) {
    const DWORD length = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (length == 0) return text;
    std::wstring expanded(length, L'\0');
    expanded.resize(::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), length));
    // The reported length counts the terminating null: "ab" gives 3, and the cut leaves 2.
    return expanded.substr(0, expanded.find(L'\0'));
}
