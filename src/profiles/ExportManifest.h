#pragma once
// The small text an exported profile carries beside its files: what made it
// and when, the profile's name, the folders of the PC it was made on (by
// which its paths are made to fit another PC) and where each picture it
// brings came from. UTF-8, one "key=value" per line after a first line
// that says what the file is; docs/user-guide.md gives the format.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/PathsMadeToFit.h"

inline constexpr std::wstring_view kManifestEntry = L"manifest.txt";
inline constexpr std::wstring_view kProfileEntryFolder = L"profile/";
inline constexpr std::wstring_view kPictureEntryFolder = L"pictures/";

struct BroughtPicture {
    std::wstring entry;  // "pictures/1.png"
    std::wstring from;   // its full path on the PC it was made on
};

struct ExportManifest {
    int format = 1;
    std::wstring program;  // the version of the program that made it
    std::wstring made;     // when, in UTC: "2026-12-18T12:00:00Z"
    std::wstring profile;
    Places places;
    std::vector<BroughtPicture> pictures;
};

std::string ManifestText(const ExportManifest& manifest);
// Nothing when the text is no manifest of ours, or of a later format.
std::optional<ExportManifest> ManifestFromText(std::string_view text);
