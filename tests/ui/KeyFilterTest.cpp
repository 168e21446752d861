// The name field's key filter, the desktop shortcut's key and the choice of
// a stored picture size, as tables of cases.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "win/Resources.h"
#include "ui/Picture.h"
#include "ui/formDesktopShortcut.h"
#include "ui/formEnterName.h"

namespace {
TEST(KeyFilterTest, PassesOnlyBackspaceEnterHyphenDigitsAndAsciiLetters) {
    // A key that passes comes back unchanged. The wstring keeps the literal's ending null out of
    // the loop; a loop over the bare literal would visit it as well.
    for (wchar_t key : std::wstring(L"\b\r-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
        EXPECT_EQ(Edit1KeyPress(key), key) << static_cast<int>(key);
}

TEST(KeyFilterTest, DropsEverythingElse) {
    struct Case {
        wchar_t key;
        const char* what;
    };
    // Ctrl with a letter arrives as a control character (Ctrl+C is 3), so these rows cover the
    // clipboard keys. The "before" and "after" rows are the direct neighbours of the accepted
    // ranges, such as '/' (0x2F) just below '0' (0x30), and catch a bound that is off by one.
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

// A shortcut's key is the whole session's: only Ctrl+Alt and a key leaves
// every program its own keys.
TEST(ShortcutKeyTest, IsSavedAsTypedOnlyWithCtrlAndAltElseAsCtrlAltAndTheKey) {
    // A hot key word holds the virtual key in its low byte and these flags in its high byte, hence
    // MAKEWORD(key, flags): Shift+K is 0x014B and is saved as Ctrl+Alt+K, 0x064B.
    constexpr BYTE kShift = HOTKEYF_SHIFT, kCtrl = HOTKEYF_CONTROL, kAlt = HOTKEYF_ALT, kExt = HOTKEYF_EXT;
    struct Case {
        const char* what;
        WORD typed;
        WORD saved;
    };
    // Shift survives only where Ctrl and Alt are both there already; otherwise the modifiers are
    // replaced, not added to. The extended flag is kept in either case, because it tells which key
    // was meant, such as Home from the numeric keypad's Home. With no key in the low byte the
    // result is 0, whatever modifiers are held.
    const Case cases[] = {
        {"none", 0, 0},
        {"a key alone", MAKEWORD('K', 0), MAKEWORD('K', kCtrl | kAlt)},
        {"with Shift", MAKEWORD('K', kShift), MAKEWORD('K', kCtrl | kAlt)},
        {"Ctrl+C", MAKEWORD('C', kCtrl), MAKEWORD('C', kCtrl | kAlt)},
        {"with Alt", MAKEWORD('C', kAlt), MAKEWORD('C', kCtrl | kAlt)},
        {"Ctrl+Shift", MAKEWORD('C', kCtrl | kShift), MAKEWORD('C', kCtrl | kAlt)},
        {"Alt+Shift", MAKEWORD('C', kAlt | kShift), MAKEWORD('C', kCtrl | kAlt)},
        {"Ctrl+Alt", MAKEWORD('C', kCtrl | kAlt), MAKEWORD('C', kCtrl | kAlt)},
        {"Ctrl+Alt+Shift", MAKEWORD('C', kCtrl | kAlt | kShift), MAKEWORD('C', kCtrl | kAlt | kShift)},
        {"a function key alone", MAKEWORD(VK_F5, 0), MAKEWORD(VK_F5, kCtrl | kAlt)},
        {"an extended key with Ctrl", MAKEWORD(VK_HOME, kCtrl | kExt), MAKEWORD(VK_HOME, kCtrl | kAlt | kExt)},
        {"an extended key with Ctrl+Alt", MAKEWORD(VK_HOME, kCtrl | kAlt | kExt),
         MAKEWORD(VK_HOME, kCtrl | kAlt | kExt)},
        // The field shows the modifiers held before a key comes.
        {"Ctrl held without a key", MAKEWORD(0, kCtrl), 0},
        {"Ctrl+Alt held without a key", MAKEWORD(0, kCtrl | kAlt), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortcutKeyToSave(c.typed), c.saved) << c.what;
}

TEST(PictureSourceTest, TakesTheExactSizeElseTheNextLargerElseTheLargest) {
    // Listed from the smallest to the largest.
    const PictureSource sources[] = {
        {128, IDB_LOGO}, {160, IDB_LOGO_160}, {192, IDB_LOGO_192}, {256, IDB_LOGO_256}};
    struct Case {
        int edge;
        int expectedSize;
    };
    // One pixel above a stored size already moves on to the next: 129 takes 160, not the nearer
    // 128. Only 320, larger than every stored picture, gets one smaller than asked for.
    const Case cases[] = {{128, 128}, {160, 160}, {192, 192}, {256, 256}, {100, 128},
                          {129, 160}, {176, 192}, {224, 256}, {320, 256}, {1, 128}};
    // BestPictureSource gives an index into sources, not a size or a resource.
    for (const Case& c : cases)
        EXPECT_EQ(sources[BestPictureSource(sources, c.edge)].size, c.expectedSize) << c.edge;
}
}  // namespace
