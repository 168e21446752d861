// The name field's key filter and the choice of a stored picture size, as
// tables of cases.
#include <gtest/gtest.h>

#include "win/Resources.h"
#include "ui/Picture.h"
#include "ui/formEnterName.h"

namespace {
TEST(KeyFilterTest, PassesOnlyBackspaceEnterHyphenDigitsAndAsciiLetters) {
    for (wchar_t key : std::wstring(L"\b\r-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
        EXPECT_EQ(Edit1KeyPress(key), key) << static_cast<int>(key);
}

TEST(KeyFilterTest, DropsEverythingElse) {
    struct Case {
        wchar_t key;
        const char* what;
    };
    const Case dropped[] = {
        {L' ', "blank"},          {L'_', "underscore"},      {L'.', "full stop"},
        {L'\\', "backslash"},
        {L'\x03', "Ctrl+C"},      {L'\x16', "Ctrl+V"},       {L'\x18', "Ctrl+X"},
        {L'\x1b', "Escape"},      {L'\t', "Tab"},            {L'\n', "line feed"},
        {L'\x7f', "delete"},      {L'\u00e9', "e acute"},    {L'\u00c4', "A umlaut"},
        {L'\u0416', "Cyrillic"},  {L'/' , "before digits"},  {L':', "after digits"},
        {L'@', "before A"},       {L'[', "after Z"},         {L'`', "before a"},
        {L'{', "after z"},        {L',', "before hyphen"},   {L'\0', "null"},
    };
    for (const Case& c : dropped) EXPECT_EQ(Edit1KeyPress(c.key), L'\0') << c.what;
}

TEST(PictureSourceTest, TakesTheExactSizeElseTheNextLargerElseTheLargest) {
    const PictureSource sources[] = {
        {128, IDB_LOGO}, {160, IDB_LOGO_160}, {192, IDB_LOGO_192}, {256, IDB_LOGO_256}};
    struct Case {
        int edge;
        int expectedSize;
    };
    const Case cases[] = {{128, 128}, {160, 160}, {192, 192}, {256, 256}, {100, 128},
                          {129, 160}, {176, 192}, {224, 256}, {320, 256}, {1, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(sources[BestPictureSource(sources, c.edge)].size, c.expectedSize) << c.edge;
}
}  // namespace
