/*
 * Moves paths from one PC's folders to another's and writes the new paths into a dock file.
 * PathMadeToFit works on one path: it finds the longest source folder that starts it and puts the
 * target's folder of the same kind in its stead. WithPathsChanged takes finished pairs of old and
 * new path. It decodes the file to wide text, looks for each old path in the spellings XML may
 * give it, replaces the whole values and encodes the text again as it was. What it could not find,
 * or a file it could not decode, comes back in leftAsWritten.
 */
#include "profiles/PathsMadeToFit.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <utility>

#include "common/FileNames.h"
#include "common/Text.h"

namespace {
// Read in both directions, by PlaceKindName and PlaceKindNamed, so each kind needs one row and
// each name must be unique. An archive already written can be read back only while these names
// stay as they are.
constexpr std::array<std::pair<PlaceKind, std::wstring_view>, 9> kPlaceKindNames = {{
    {PlaceKind::Dock, L"dock"},
    {PlaceKind::UserProfile, L"profile"},
    {PlaceKind::AppData, L"appdata"},
    {PlaceKind::LocalAppData, L"localappdata"},
    {PlaceKind::Documents, L"documents"},
    {PlaceKind::Pictures, L"pictures"},
    {PlaceKind::Desktop, L"desktop"},
    {PlaceKind::ProgramFiles, L"programfiles"},
    {PlaceKind::ProgramFilesX86, L"programfilesx86"},
}};

// Taking the separator off lets a drive's root work like other folders: "C:\" becomes "C:", and in
// "C:\x" the next character is then the separator StartsWithFolder looks for. One character is
// always left, so a lone "\" stays.
std::wstring_view WithoutTrailingSeparators(std::wstring_view folder) {
    while (folder.size() > 1 && IsPathSeparator(folder.back())) folder.remove_suffix(1);
    return folder;
}

// Whether folder starts path and ends there at a separator or at its end.
bool StartsWithFolder(std::wstring_view path, std::wstring_view folder) {
    // An empty folder would otherwise start every path. The size test also keeps the index in the
    // next line within path.
    if (folder.empty() || path.size() < folder.size() || !SamePath(path.substr(0, folder.size()), folder)) return false;
    return path.size() == folder.size() || IsPathSeparator(path[folder.size()]);
}

enum class Encoding { Utf8, Utf8WithMark, Utf16, Unknown };

// Without a mark, the first two bytes decide: "<" then zero is little-endian UTF-16, zero first is
// taken as an encoding not handled here. A file shorter than two bytes counts as UTF-8.
Encoding EncodingOf(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return Encoding::Utf8WithMark;
    if (bytes.starts_with("\xFF\xFE") || (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0)) return Encoding::Utf16;
    if (bytes.starts_with("\xFE\xFF") || (bytes.size() >= 2 && bytes[0] == 0)) return Encoding::Unknown;
    return Encoding::Utf8;
}

// The spellings of a value in XML that writers use: "&" always escaped,
// "'" as it is or escaped.
std::vector<std::wstring> SpellingsOf(std::wstring_view value) {
    // For "Tom & Jerry's" plain is "Tom &amp; Jerry's" and apostrophe is "Tom &amp; Jerry&apos;s".
    // A spelling is added only when it differs from plain, since the same spelling twice would
    // find, and then replace, the same place twice.
    std::wstring plain, apostrophe;
    for (wchar_t c : value) {
        const std::wstring_view escaped = c == L'&' ? L"&amp;" : c == L'<' ? L"&lt;" : c == L'>' ? L"&gt;" : L"";
        plain += escaped.empty() ? std::wstring(1, c) : std::wstring(escaped);
        apostrophe += c == L'\'' ? L"&apos;" : escaped.empty() ? std::wstring(1, c) : std::wstring(escaped);
    }
    std::vector<std::wstring> spellings{plain};
    if (apostrophe != plain) spellings.push_back(apostrophe);
    // A writer that escapes ">" too, or not at all.
    std::wstring withGreater = plain;
    for (size_t at = 0; (at = withGreater.find(L"&gt;", at)) != std::wstring::npos;) withGreater.replace(at, 4, L">");
    if (withGreater != plain) spellings.push_back(withGreater);
    return spellings;
}

std::wstring Escaped(std::wstring_view value) {
    std::wstring text;
    for (wchar_t c : value) text += c == L'&' ? L"&amp;" : c == L'<' ? L"&lt;" : std::wstring(1, c);
    return text;
}

// Whether the text at [start, end) is a whole value: an attribute's between
// its quotes, or an element's text between its tags.
bool IsWholeValue(std::wstring_view text, size_t start, size_t end) {
    // A value needs a character on both sides, so a match at either end of the text is refused
    // before those are read. "C:\Dock\a.png" inside "C:\Dock\a.png.bak" fails too, as a dot
    // follows it.
    if (start == 0 || end >= text.size()) return false;
    const wchar_t before = text[start - 1], after = text[end];
    return (before == L'"' && after == L'"') || (before == L'\'' && after == L'\'') || (before == L'>' && after == L'<');
}
}  // namespace

std::wstring_view PlaceKindName(PlaceKind kind) {
    for (const auto& [known, name] : kPlaceKindNames)
        if (known == kind) return name;
    return {};
}

std::optional<PlaceKind> PlaceKindNamed(std::wstring_view name) {
    for (const auto& [kind, known] : kPlaceKindNames)
        if (known == name) return kind;
    return std::nullopt;
}

// With alice's profile at "C:\Users\alice" and her documents in "C:\Users\alice\Documents", a file
// in the latter follows the documents folder, even to another drive. When the target has no
// documents folder the result is nothing; the shorter profile folder is not tried instead. Between
// folders of equal length the first listed wins.
std::optional<std::wstring> PathMadeToFit(std::wstring_view path, const Places& from, const Places& to) {
    const Place* longest = nullptr;
    for (const Place& place : from) {
        const std::wstring_view folder = WithoutTrailingSeparators(place.folder);
        if (StartsWithFolder(path, folder) &&
            (!longest || folder.size() > WithoutTrailingSeparators(longest->folder).size()))
            longest = &place;
    }
    if (!longest) return std::nullopt;
    for (const Place& place : to) {
        if (place.kind != longest->kind || place.folder.empty()) continue;
        return std::wstring(WithoutTrailingSeparators(place.folder)) +
               std::wstring(path.substr(WithoutTrailingSeparators(longest->folder).size()));
    }
    return std::nullopt;
}

FileWithPathsChanged WithPathsChanged(std::string_view bytes, const std::vector<PathChange>& changes) {
    FileWithPathsChanged result{std::string(bytes), {}};
    const Encoding encoding = EncodingOf(bytes);
    std::optional<std::wstring> text;
    size_t mark = 0;
    if (encoding == Encoding::Utf8 || encoding == Encoding::Utf8WithMark) {
        mark = encoding == Encoding::Utf8WithMark ? 3 : 0;
        text = WideFromCodePage(bytes.substr(mark), CP_UTF8);
    } else if (encoding == Encoding::Utf16 && bytes.size() % 2 == 0) {
        mark = bytes.starts_with("\xFF\xFE") ? 2 : 0;
        text.emplace((bytes.size() - mark) / 2, L'\0');
        // The casts to unsigned char matter: a signed byte of 0xE9 would spread ones into the high
        // half and give 0xFFE9 in place of 0x00E9.
        for (size_t i = 0; i < text->size(); ++i)
            (*text)[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[mark + 2 * i]) |
                                              static_cast<unsigned char>(bytes[mark + 2 * i + 1]) << 8);
    }
    // Text is missing for an unknown encoding, an odd number of UTF-16 bytes or UTF-8 that did not
    // decode. The result already holds the bytes as they came.
    if (!text) {
        result.leftAsWritten = changes;
        return result;
    }

    // Each change's whole values, found first and replaced after, from the
    // end, so that one change's new text is never taken for another's old.
    struct Found {
        size_t start, end;
        std::wstring replacement;
    };
    std::vector<Found> found;
    for (const PathChange& change : changes) {
        bool any = false;
        for (const std::wstring& spelling : SpellingsOf(change.from)) {
            for (size_t at = text->find(spelling); at != std::wstring::npos; at = text->find(spelling, at + 1)) {
                if (!IsWholeValue(*text, at, at + spelling.size())) continue;
                found.push_back({at, at + spelling.size(), Escaped(change.to)});
                any = true;
            }
        }
        if (!any) result.leftAsWritten.push_back(change);
    }
    // The offsets belong to the unchanged text. With finds at 10 and 50, replacing the one at 50
    // first leaves the offset 10 right, however long the new path is.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.start > b.start; });
    for (const Found& place : found) text->replace(place.start, place.end - place.start, place.replacement);

    if (encoding == Encoding::Utf16) {
        std::string changed(bytes.substr(0, mark));
        for (wchar_t c : *text) {
            changed += static_cast<char>(c & 0xFF);
            changed += static_cast<char>(c >> 8);
        }
        result.bytes = std::move(changed);
    } else {
        result.bytes = std::string(bytes.substr(0, mark)) + Utf8FromWide(*text);
    }
    return result;
}
