// A profile's paths made to fit another PC: which folder a path starts with,
// and the bytes of a dock file with only those paths changed, in each
// encoding the dock writes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Text.h"
#include "profiles/PathsMadeToFit.h"
#include "support/CaseNames.h"
#include "support/Utf16Bytes.h"

namespace {
const Places kAlice = {{PlaceKind::UserProfile, L"C:\\Users\\alice"},
                       {PlaceKind::Documents, L"C:\\Users\\alice\\OneDrive\\Documents\\"},
                       {PlaceKind::AppData, L"C:\\Users\\alice\\AppData\\Roaming"},
                       {PlaceKind::Dock, L"C:\\Apps\\Tessarine"},
                       {PlaceKind::ProgramFiles, L"C:\\Program Files"}};
const Places kBob = {{PlaceKind::UserProfile, L"D:\\Home\\Bob & Co"},
                     {PlaceKind::Documents, L"D:\\Home\\Bob & Co\\Documents"},
                     {PlaceKind::AppData, L"D:\\Home\\Bob & Co\\AppData\\Roaming"},
                     {PlaceKind::Dock, L"E:\\Tessarine\\"}};

struct FitCase {
    const wchar_t* path;
    const wchar_t* fitted;  // null: stays as written
};

TEST(PathMadeToFit, TheLongestFolderOfItsKindWinsAndOnlyAtASeparator) {
    for (const FitCase& c : {
             FitCase{L"C:\\Users\\alice\\Pictures\\mail.png", L"D:\\Home\\Bob & Co\\Pictures\\mail.png"},
             FitCase{L"c:\\USERS\\Alice\\x.ico", L"D:\\Home\\Bob & Co\\x.ico"},
             FitCase{L"C:\\Users\\alice\\OneDrive\\Documents\\a.png", L"D:\\Home\\Bob & Co\\Documents\\a.png"},
             FitCase{L"C:\\Users\\alice\\OneDrive\\b.png", L"D:\\Home\\Bob & Co\\OneDrive\\b.png"},
             FitCase{L"C:/Users/alice/AppData/Roaming/Tessarine/c.png", L"D:\\Home\\Bob & Co\\AppData\\Roaming/Tessarine/c.png"},
             FitCase{L"C:\\Apps\\Tessarine\\Icons\\d.png", L"E:\\Tessarine\\Icons\\d.png"},
             FitCase{L"C:\\Users\\alice", L"D:\\Home\\Bob & Co"},
             FitCase{L"C:\\Users\\alicebob\\e.png", nullptr},
             FitCase{L"C:\\Users\\al\\e.png", nullptr},
             FitCase{L"C:\\Program Files\\Game\\game.exe", nullptr},  // Bob's PC has no such folder listed
             FitCase{L"D:\\Games\\f.png", nullptr},
             FitCase{L"%APPDATA%\\Tessarine\\g.png", nullptr},
             FitCase{L"\\\\server\\share\\h.png", nullptr},
         }) {
        const std::optional<std::wstring> fitted = PathMadeToFit(c.path, kAlice, kBob);
        EXPECT_EQ(fitted, c.fitted ? std::optional<std::wstring>(c.fitted) : std::nullopt)
            << testing::PrintToString(std::wstring(c.path));
    }
}

TEST(PlaceKindNames, GoThereAndBack) {
    for (PlaceKind kind : {PlaceKind::Dock, PlaceKind::UserProfile, PlaceKind::AppData, PlaceKind::LocalAppData,
                           PlaceKind::Documents, PlaceKind::Pictures, PlaceKind::Desktop, PlaceKind::ProgramFiles,
                           PlaceKind::ProgramFilesX86}) {
        EXPECT_FALSE(PlaceKindName(kind).empty());
        EXPECT_EQ(PlaceKindNamed(PlaceKindName(kind)), std::optional<PlaceKind>(kind));
    }
    EXPECT_EQ(PlaceKindNamed(L"elsewhere"), std::nullopt);
}

// A dock file before and after: the old path in an attribute twice (once
// with "'" quotes), in an element's text, and inside a longer value, which
// is another path and stays; line ends of both kinds, and a letter beyond
// ASCII that must come back as it was.
const std::wstring kBefore =
    L"<?xml version=\"1.0\"?>\r\n<Dock Label=\"Büro\">\r\n"
    L"  <Item Image=\"C:\\Users\\Tom &amp; Jerry\\mail.png\" Skin='C:\\Users\\Tom &amp; Jerry\\mail.png'/>\n"
    L"  <Path>C:\\Users\\Tom &amp; Jerry\\mail.png</Path>\r\n"
    L"  <Item Image=\"C:\\Users\\Tom &amp; Jerry\\mail.png.bak\"/>\r\n"
    L"</Dock>\r\n";
const std::wstring kAfter =
    L"<?xml version=\"1.0\"?>\r\n<Dock Label=\"Büro\">\r\n"
    L"  <Item Image=\"D:\\Home\\Bob &amp; Co (2)\\mail.png\" Skin='D:\\Home\\Bob &amp; Co (2)\\mail.png'/>\n"
    L"  <Path>D:\\Home\\Bob &amp; Co (2)\\mail.png</Path>\r\n"
    L"  <Item Image=\"C:\\Users\\Tom &amp; Jerry\\mail.png.bak\"/>\r\n"
    L"</Dock>\r\n";
const std::vector<PathChange> kChanges = {
    {L"C:\\Users\\Tom & Jerry\\mail.png", L"D:\\Home\\Bob & Co (2)\\mail.png"},
    {L"C:\\Users\\nobody\\gone.png", L"D:\\gone.png"}};

struct EncodingCase {
    const char* what;
    std::string before;
    std::string after;
    bool changed;
};

class ChangedPaths : public testing::TestWithParam<EncodingCase> {};

TEST_P(ChangedPaths, ChangeOnlyThePathsBytesInTheFilesOwnEncoding) {
    const FileWithPathsChanged result = WithPathsChanged(GetParam().before, kChanges);
    EXPECT_EQ(result.bytes, GetParam().after);
    // The path that is not in the file, and every path of a file that could
    // not be read, stay as written and are said to.
    std::vector<std::wstring> left;
    for (const PathChange& change : result.leftAsWritten) left.push_back(change.from);
    const std::vector<std::wstring> expected =
        GetParam().changed ? std::vector<std::wstring>{kChanges[1].from}
                           : std::vector<std::wstring>{kChanges[0].from, kChanges[1].from};
    EXPECT_EQ(left, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChangedPaths,
    testing::Values(EncodingCase{"utf-8", Utf8FromWide(kBefore), Utf8FromWide(kAfter), true},
                    EncodingCase{"utf-8 with its mark", "\xEF\xBB\xBF" + Utf8FromWide(kBefore), "\xEF\xBB\xBF" + Utf8FromWide(kAfter), true},
                    EncodingCase{"utf-16", Utf16Bytes(kBefore), Utf16Bytes(kAfter), true},
                    EncodingCase{"utf-8 that is not", Utf8FromWide(kBefore) + "\xFF", Utf8FromWide(kBefore) + "\xFF", false},
                    EncodingCase{"utf-16 big-endian", "\xFE\xFF", "\xFE\xFF", false}),
    NamedByWhat{});
}  // namespace
