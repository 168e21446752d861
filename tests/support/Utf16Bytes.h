#pragma once
// A text as the bytes of a file in UTF-16, little-endian as Windows writes
// it, with or without its byte-order mark.
#include <string>
#include <string_view>

inline std::string Utf16Bytes(std::wstring_view text, bool mark = true) {
    std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}
