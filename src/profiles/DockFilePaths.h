#pragma once
// The files and folders a dock file names: its icons, skins and docklets'
// own files. The program reads the dock's files only to find these; it
// interprets nothing else of them. Read with Windows' own XML reader
// (XmlLite), never a parser of the program's own.
#include <string>
#include <string_view>
#include <vector>

struct PathsInFile {
    // False when the reader refused the file or found no element in it (a
    // legacy encoding, a document type declaration, a damaged file): its
    // paths are then unknown, not absent.
    bool read = false;
    // Each value (of an attribute or a text) that names a path, as the file
    // means it (escapes such as "&amp;" read), in the file's order, once each.
    std::vector<std::wstring> paths;
};

// The paths named in the dock file at file, of the dock in dockFolder.
PathsInFile PathsNamedIn(const std::wstring& file, const std::wstring& dockFolder);

// Whether a value names a path: an absolute one ("C:\...", "C:/...",
// "\\server\share\..."), one under an environment variable ("%APPDATA%\..."),
// or one with a "\" that names something that exists in the dock's folder
// ("Icons\mail.png"). Addresses, "shell:" names and plain words are not.
bool NamesPath(std::wstring_view value, const std::wstring& dockFolder);
