/*
 * Turns an export manifest into UTF-8 text and back. Both directions share the first line and the
 * key prefixes, so a change to either must suit files already written. Reading skips lines and
 * keys it does not know, but gives nothing unless the first line matches and the format is 1.
 */
#include "profiles/ExportManifest.h"

#include <windows.h>

#include "common/Text.h"

namespace {
constexpr std::string_view kFirstLine = "Tessarine Profile Manager profile";
constexpr std::wstring_view kPlacePrefix = L"folder.";
constexpr std::wstring_view kPicturePrefix = L"picture.";
}  // namespace

std::string ManifestText(const ExportManifest& manifest) {
    std::wstring text;
    auto line = [&](std::wstring_view key, std::wstring_view value) {
        text += std::wstring(key) + L'=' + std::wstring(value) + L"\r\n";
    };
    line(L"format", std::to_wstring(manifest.format));
    line(L"program", manifest.program);
    line(L"made", manifest.made);
    line(L"profile", manifest.profile);
    for (const Place& place : manifest.places) line(std::wstring(kPlacePrefix) + std::wstring(PlaceKindName(place.kind)), place.folder);
    // The entry must begin with "pictures/", which is cut off by length alone: "pictures/1.png" is
    // written under the key "picture.1.png".
    for (const BroughtPicture& picture : manifest.pictures)
        line(std::wstring(kPicturePrefix) + picture.entry.substr(kPictureEntryFolder.size()), picture.from);
    return std::string(kFirstLine) + "\r\n" + Utf8FromWide(text);
}

std::optional<ExportManifest> ManifestFromText(std::string_view bytes) {
    const std::optional<std::wstring> text = WideFromCodePage(bytes, CP_UTF8);
    if (!text || !bytes.starts_with(kFirstLine)) return std::nullopt;
    ExportManifest manifest;
    // The struct starts with format 1, so it is cleared here; a text with no format line is then
    // refused at the end.
    manifest.format = 0;
    // The lines after the first.
    std::wstring_view rest(*text);
    const size_t firstEnd = rest.find(L'\n');
    rest.remove_prefix(firstEnd == std::wstring_view::npos ? rest.size() : firstEnd + 1);
    while (!rest.empty()) {
        const size_t end = rest.find(L'\n');
        std::wstring_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::wstring_view::npos ? rest.size() : end + 1);
        if (line.ends_with(L'\r')) line.remove_suffix(1);
        // Only the first "=" divides the line, so a value may hold more of them: "profile=a=b"
        // gives the name "a=b".
        const size_t equals = line.find(L'=');
        if (equals == std::wstring_view::npos) continue;
        const std::wstring_view key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == L"format") {
            // The copy supplies the terminator that wcstol needs and a view lacks. A value that
            // does not start with a number gives 0, which is refused below.
            manifest.format = static_cast<int>(std::wcstol(std::wstring(value).c_str(), nullptr, 10));
        } else if (key == L"program") {
            manifest.program = value;
        } else if (key == L"made") {
            manifest.made = value;
        } else if (key == L"profile") {
            manifest.profile = value;
        } else if (key.starts_with(kPlacePrefix)) {
            // A place of an unknown kind is dropped without refusing the manifest.
            if (const auto kind = PlaceKindNamed(key.substr(kPlacePrefix.size())))
                manifest.places.push_back({*kind, std::wstring(value)});
        } else if (key.starts_with(kPicturePrefix)) {
            // Puts back the folder that ManifestText cut off, so "picture.1.png" becomes the entry
            // "pictures/1.png" again.
            manifest.pictures.push_back(
                {std::wstring(kPictureEntryFolder) + std::wstring(key.substr(kPicturePrefix.size())), std::wstring(value)});
        }
    }
    if (manifest.format != 1) return std::nullopt;
    return manifest;
}
