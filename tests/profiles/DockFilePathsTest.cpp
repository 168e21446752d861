// Which paths a dock file names, read by Windows' XML reader: in each of the
// encodings the dock writes, with escapes, and for files the reader cannot
// read, which must say "unknown" rather than "none".
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Text.h"
#include "profiles/DockFilePaths.h"
#include "support/CaseNames.h"
#include "support/TempDockFolder.h"
#include "support/Utf16Bytes.h"

namespace {
// Beside the values that count as paths stand near misses: a web address with a backslash in it, a
// shell: command, and Icons\gone.png, which the test never creates. The Note repeats the first
// Image, so a path named twice has to come out once.
const std::wstring kDock =
    L"<?xml version=\"1.0\" encoding=\"ENCODING\"?>\r\n"
    L"<Dock>\r\n"
    L"  <Item Image=\"C:\\Users\\alice\\Pictures\\mail &amp; news.png\" Command=\"http://example.com/a\\b\" "
    L"Label=\"Mail\"/>\r\n"
    L"  <Item Image=\"%APPDATA%\\Tessarine\\Icons\\clock.ico\" Command=\"shell:Downloads\"/>\r\n"
    L"  <Item Image=\"Icons\\here.png\" Skin=\"Icons\\gone.png\"/>\r\n"
    L"  <Path>\\\\server\\share\\icons\\net.png</Path>\r\n"
    L"  <Path>D:/Games/game.exe</Path>\r\n"
    L"  <Note>C:\\Users\\alice\\Pictures\\mail &amp; news.png</Note>\r\n"
    L"</Dock>\r\n";
// In the order of the document, from attributes and element text alike. Only the XML escape is
// undone (&amp; becomes &); %APPDATA% stays unexpanded, forward slashes stay, and a relative path
// stays relative.
const std::vector<std::wstring> kPaths = {L"C:\\Users\\alice\\Pictures\\mail & news.png",
                                          L"%APPDATA%\\Tessarine\\Icons\\clock.ico", L"Icons\\here.png",
                                          L"\\\\server\\share\\icons\\net.png", L"D:/Games/game.exe"};

// The search is case-sensitive, so it passes over the attribute name "encoding" and finds the
// placeholder, whose length is the 8. The caller must turn the text into bytes of the same
// encoding it names here.
std::wstring WithEncoding(const wchar_t* encoding) {
    std::wstring text = kDock;
    text.replace(text.find(L"ENCODING"), 8, encoding);
    return text;
}

// An empty list of paths means "none" when read is true and "unknown" when it is false.
struct FileCase {
    const char* what;
    std::string bytes;
    bool read;
    std::vector<std::wstring> paths;
};

class NamedPaths : public testing::TestWithParam<FileCase> {};

TEST_P(NamedPaths, AreTheValuesThatNameAPathOrUnknownWhenTheFileCannotBeRead) {
    const TempDockFolder folder;
    ::CreateDirectoryW((folder.Path() + L"Icons").c_str(), nullptr);
    // A relative value counts only when it exists under the dock folder, so this file must be
    // there before the paths are read.
    WriteFileBytes(folder.Path() + L"Icons\\here.png", "png");
    WriteFileBytes(folder.Path() + L"DockItems.xml", GetParam().bytes);

    const PathsInFile found = PathsNamedIn(folder.Path() + L"DockItems.xml", folder.Path());
    EXPECT_EQ(found.read, GetParam().read);
    EXPECT_EQ(found.paths, GetParam().paths);
}

// The damaged case ends inside the second Item's Image, after the first Item was complete: paths
// met before the damage must not be reported. The file with a document type declaration is refused
// although its Image names a path.
INSTANTIATE_TEST_SUITE_P(
    Table, NamedPaths,
    testing::Values(
        FileCase{"utf-8 without a byte-order mark", Utf8FromWide(WithEncoding(L"UTF-8")), true, kPaths},
        FileCase{"utf-8 with a byte-order mark", "\xEF\xBB\xBF" + Utf8FromWide(WithEncoding(L"UTF-8")), true, kPaths},
        FileCase{"utf-16 with a byte-order mark", Utf16Bytes(WithEncoding(L"UTF-16")), true, kPaths},
        FileCase{"no path at all", "<Dock><Item Label=\"a\\b\" Command=\"notepad.exe\"/></Dock>", true, {}},
        FileCase{"a document type declaration",
                 "<?xml version=\"1.0\"?><!DOCTYPE Dock [<!ENTITY p \"C:\\x.png\">]><Dock Image=\"C:\\y.png\"/>", false, {}},
        FileCase{"damaged halfway", Utf8FromWide(WithEncoding(L"UTF-8")).substr(0, 200), false, {}},
        FileCase{"empty", "", false, {}}),
    NamedByWhat{});

struct ValueCase {
    const wchar_t* value;
    bool path;
};

TEST(NamesPath, TellsPathsFromOtherValues) {
    const TempDockFolder folder;
    ::CreateDirectoryW((folder.Path() + L"Icons").c_str(), nullptr);
    for (const ValueCase& c : {ValueCase{L"C:\\x.png", true}, ValueCase{L"c:/x.png", true}, ValueCase{L"C:", false},
                               ValueCase{L"C:x.png", false}, ValueCase{L"\\\\server\\share", true},
                               ValueCase{L"\\x.png", false}, ValueCase{L"%USERPROFILE%\\x.png", true},
                               ValueCase{L"%%\\x.png", false}, ValueCase{L"%A:B%\\x.png", false},
                               ValueCase{L"Icons\\", true}, ValueCase{L"Icons\\none.png", false},
                               ValueCase{L"shell:Downloads", false}, ValueCase{L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", false},
                               ValueCase{L"https://example.com/x.png", false}, ValueCase{L"Mail", false},
                               ValueCase{L"", false}})
        EXPECT_EQ(NamesPath(c.value, folder.Path()), c.path) << testing::PrintToString(std::wstring(c.value));
}
}  // namespace
