#pragma once
// A profile made on one PC, put on another: the paths its dock files name
// start with that PC's folders (the user's, the dock's, Program Files) and
// are made to start with this PC's folders of the same kind. Only the bytes
// of those paths change, in the file's own encoding; every other byte stays.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The kinds of folder a PC's paths are made to fit by, each with the name
// an exported profile's manifest gives it.
enum class PlaceKind { Dock, UserProfile, AppData, LocalAppData, Documents, Pictures, Desktop, ProgramFiles, ProgramFilesX86 };
std::wstring_view PlaceKindName(PlaceKind kind);
std::optional<PlaceKind> PlaceKindNamed(std::wstring_view name);

struct Place {
    PlaceKind kind;
    std::wstring folder;  // a full path, "C:\Users\alice"
};
using Places = std::vector<Place>;

// Where path goes on the other PC: the longest of from's folders that
// starts it, compared as Windows compares paths and ending at a separator
// ("C:\Users\al" does not start "C:\Users\alice\x"), becomes to's folder of
// that kind; the rest stays as written. Nothing when none of from's folders
// starts it or to has no folder of that kind: a path under an environment
// variable, on another drive or of the shell stays as it is.
std::optional<std::wstring> PathMadeToFit(std::wstring_view path, const Places& from, const Places& to);

struct PathChange {
    std::wstring from;  // as the XML reader gives the value ("Tom & Jerry")
    std::wstring to;
};

struct FileWithPathsChanged {
    std::string bytes;
    // The changes whose path could not be found whole in the file's text:
    // those paths stay as written.
    std::vector<PathChange> leftAsWritten;
};

// bytes, a dock file in UTF-8 (with or without its byte-order mark) or
// UTF-16 (little-endian), with each value that is a change's path whole
// (an attribute's value or an element's text, as "&amp;" spells "&")
// replaced by its new path, escaped as XML needs. Every other byte, line
// ends included, stays. A file in another encoding changes not at all.
FileWithPathsChanged WithPathsChanged(std::string_view bytes, const std::vector<PathChange>& changes);
