/*
 * Turns an entry's name bytes into text, judges that text part by part, and folds it into a key
 * for comparison; none of the three steps keeps any state.
 */
#include "archive/ZipEntryName.h"

#include <windows.h>

#include <algorithm>

#include "common/FileNames.h"
#include "common/Text.h"

namespace {
constexpr UINT kZipCodePage = 437;
}  // namespace

std::optional<std::wstring> EntryNameText(std::string_view bytes, std::uint16_t flags) {
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // The UTF-8 flag decides only when some byte is 0x80 or above; ASCII names take the UTF-8 path
    // with or without it.
    if (ascii || (flags & 0x0800)) return WideFromCodePage(bytes, CP_UTF8);
    return WideFromCodePage(bytes, kZipCodePage);
}

bool IsSafeEntryName(std::wstring_view name) {
    if (name.ends_with(L'/')) name.remove_suffix(1);
    if (name.empty()) return false;
    for (size_t start = 0;;) {
        // For "Work/A.xml" this checks "Work" and then, with end at npos, "A.xml"; substr cuts the
        // oversized count down to what is left.
        const size_t end = name.find(L'/', start);
        if (!IsPlainFileName(name.substr(start, end - start))) return false;
        if (end == std::wstring_view::npos) return true;
        start = end + 1;
    }
}

std::wstring EntryNameKey(std::wstring_view name) {
    if (name.ends_with(L'/')) name.remove_suffix(1);
    std::wstring key(name.size(), L'\0');
    // The invariant upper case: the same key whatever the user's language.
    if (!name.empty() && ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, name.data(), static_cast<int>(name.size()),
                                        key.data(), static_cast<int>(key.size())) != static_cast<int>(name.size()))
        return std::wstring(name);
    return key;
}
