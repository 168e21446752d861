// The shortcuts that switch to a profile: their arguments and names as rules,
// and making them on a desktop and keeping them pointed at a renamed profile
// against real folders, read back through the shell.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "common/Text.h"
#include "profiles/Disk.h"
#include "profiles/ProfileShortcuts.h"
#include "support/CaseNames.h"
#include "support/LockedFile.h"
#include "support/RecordingStatus.h"
#include "support/RestoreCommandPrinter.h"
#include "support/ShellPlaces.h"
#include "support/TempDockFolder.h"

void PrintTo(const Shortcut& s, std::ostream* os) {
    *os << "{" << Utf8FromWide(s.target) << " | " << Utf8FromWide(s.arguments) << " | " << Utf8FromWide(s.workingFolder)
        << " | " << Utf8FromWide(s.iconPath) << "," << s.iconIndex << " | key " << s.hotKey << " | "
        << Utf8FromWide(s.description) << "}";
}

namespace {
using Lines = std::vector<StatusLine>;

// ---- The arguments of a switch, both ways.

struct SwitchCase {
    const char* what;
    const wchar_t* arguments;
    std::optional<RestoreCommand> expected;
};

const SwitchCase kSwitchCases[] = {
    {"settings only", L"/restore \"work\" /settings", RestoreCommand{L"work", 0}},
    {"items and docklets only", L"/restore \"work\" /items", RestoreCommand{L"work", 1}},
    {"complete", L"/restore \"work\"", RestoreCommand{L"work", 2}},
    {"a name with blanks", L"/restore \"my work\"", RestoreCommand{L"my work", 2}},
    {"made by hand without quotes", L"  /restore Gaming /settings", RestoreCommand{L"Gaming", 0}},
    {"something else after the name", L"/restore work /everything", std::nullopt},
    {"no name", L"/restore", std::nullopt},
    {"the automatic run", L"/auto", std::nullopt},
    {"another case, which the program does not take", L"/Restore work", std::nullopt},
    {"no arguments", L"", std::nullopt},
};

class SwitchArgumentsRule : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchArgumentsRule, NameTheProfileAsTheProgramReadsThem) {
    const SwitchCase& c = GetParam();
    EXPECT_EQ(SwitchOf(c.arguments), c.expected);
    // What the program writes it reads back as the same switch.
    if (c.expected) {
        EXPECT_EQ(SwitchOf(SwitchArguments(c.expected->name, *c.expected->scopeIndex)), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SwitchArgumentsRule, testing::ValuesIn(kSwitchCases), NamedByWhat());

TEST(SwitchArguments, AreTheRestoreCommandWithTheNameInQuotes) {
    EXPECT_EQ(SwitchArguments(L"my work", 0), L"/restore \"my work\" /settings");
    EXPECT_EQ(SwitchArguments(L"my work", 1), L"/restore \"my work\" /items");
    EXPECT_EQ(SwitchArguments(L"my work", 2), L"/restore \"my work\"");
    EXPECT_EQ(PrefilledShortcutName(L"my work"), L"Tessarine - my work");
}

struct ShortcutNameCase {
    const char* what;
    std::wstring name;
    bool valid;
};

const ShortcutNameCase kShortcutNames[] = {
    {"the prefilled name", L"Tessarine - work", true},
    {"letters from beyond ASCII", L"Tessarine \u2013 \u00e9t\u00e9", true},
    {"as long as a name with lnk can be", std::wstring(251, L'x'), true},
    {"too long with lnk", std::wstring(252, L'x'), false},
    {"empty", L"", false},
    {"a separator", L"work\\shortcut", false},
    {"a colon", L"C:work", false},
    {"a trailing dot", L"work.", false},
    {"a trailing blank", L"work ", false},
    {"a device", L"con", false},
    {"a device with an extension", L"aux.switch", false},
};

class ShortcutNameRule : public testing::TestWithParam<ShortcutNameCase> {};

TEST_P(ShortcutNameRule, IsCheckedLikeAFileName) { EXPECT_EQ(IsValidShortcutName(GetParam().name), GetParam().valid); }

INSTANTIATE_TEST_SUITE_P(Table, ShortcutNameRule, testing::ValuesIn(kShortcutNames), NamedByWhat());

// ---- On a desktop of the test's own.

// The window state a shortcut runs its program in (SW_SHOWNORMAL,
// SW_SHOWMINNOACTIVE for "Run: Minimized", SW_SHOWMAXIMIZED): a 32-bit
// field at offset 60 of the file's fixed header, where Windows' link object
// and Wine's both write it.
constexpr size_t kShowCommandAt = 60;

std::optional<int> ShowCommandIn(const std::wstring& shortcutFile) {
    const std::optional<std::string> bytes = ReadFileBytes(shortcutFile);
    if (!bytes || bytes->size() < kShowCommandAt + sizeof(INT)) return std::nullopt;
    INT show = 0;
    std::memcpy(&show, bytes->data() + kShowCommandAt, sizeof show);
    return show;
}

// As the user sets it in the shortcut's properties.
void SetShowCommandIn(const std::wstring& shortcutFile, INT show) {
    std::string bytes = ReadFileBytes(shortcutFile).value_or("");
    ASSERT_GE(bytes.size(), kShowCommandAt + sizeof show) << "no shortcut header";
    std::memcpy(bytes.data() + kShowCommandAt, &show, sizeof show);
    WriteFileBytes(shortcutFile, bytes);
}

// Loads a shortcut as Windows' link object does: with the window state the
// file holds, which Wine's sets back to normal.
HRESULT LoadKeepingTheWindowState(IShellLinkW& link, IPersistFile& file, const wchar_t* path) {
    const HRESULT loaded = file.Load(path, STGM_READ);
    if (SUCCEEDED(loaded))
        if (const std::optional<int> show = ShowCommandIn(path)) link.SetShowCmd(*show);
    return loaded;
}

class DesktopShortcuts : public testing::Test {
protected:
    void SetUp() override { MakeFolder(desktop_); }

    std::wstring Program() const { return folder_.Path() + L"TessarineProfileManager.exe"; }
    Shortcut SwitchTo(const std::wstring& profile, int scopeIndex, WORD key = 0) const {
        return SwitchShortcut(Program(), folder_.Dock(), profile, scopeIndex, key);
    }
    std::optional<Shortcut> Read(const std::wstring& name) const { return ReadShortcut(ShortcutFile(desktop_, name)); }
    void Make(const Shortcut& shortcut, const std::wstring& name, bool replace = false) {
        MakeDesktopShortcut(desktop_, shortcut, name, [&](std::wstring_view asked) {
            questions.emplace_back(asked);
            return replace;
        }, keyPlaces, status);
    }

    ComApartment com_;
    TempDockFolder folder_;
    std::wstring desktop_ = folder_.Path() + L"Desktop";
    RecordingStatus status;
    std::vector<std::wstring> questions;
    // Where the shortcut's key is looked for elsewhere: nowhere, but in
    // the tests of that look.
    std::vector<ShortcutKeyPlace> keyPlaces;
};

TEST_F(DesktopShortcuts, AShortcutHoldsTheSwitchTheFolderTheIconTheKeyAndTheProfile) {
    // The program's folder without its trailing separator, as Explorer
    // shows a working folder.
    std::wstring dockFolder = folder_.Path();
    dockFolder.pop_back();
    const WORD ctrlAltK = MAKEWORD('K', HOTKEYF_CONTROL | HOTKEYF_ALT);
    Make(SwitchTo(L"my work", 0, ctrlAltK), L"Tessarine - my work");
    EXPECT_EQ(status.lines, Lines{Success(L"Desktop shortcut \"Tessarine - my work\" made.")});
    EXPECT_EQ(Read(L"Tessarine - my work"),
              (Shortcut{Program(), L"/restore \"my work\" /settings", dockFolder, Program(), 0, ctrlAltK,
                        L"Switches Tessarine to the profile \"my work\""}));
    EXPECT_TRUE(questions.empty());
    // Nothing of ours stays beside it.
    EXPECT_EQ(TreeListing(desktop_), std::vector<std::wstring>{L"Tessarine - my work.lnk"});
}

TEST_F(DesktopShortcuts, OneOfTheSameNameIsReplacedOnlyWhenTheUserSaysYes) {
    Make(SwitchTo(L"work", 2), L"Tessarine - work");
    status.lines.clear();

    Make(SwitchTo(L"work", 0), L"Tessarine - work", false);
    EXPECT_EQ(questions, std::vector<std::wstring>{L"Tessarine - work"});
    EXPECT_EQ(status.lines, Lines{});
    EXPECT_EQ(Read(L"Tessarine - work")->arguments, L"/restore \"work\"");

    Make(SwitchTo(L"work", 0), L"Tessarine - work", true);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(status.lines, Lines{Success(L"Desktop shortcut \"Tessarine - work\" made.")});
    EXPECT_EQ(Read(L"Tessarine - work")->arguments, L"/restore \"work\" /settings");
    EXPECT_EQ(TreeListing(desktop_), std::vector<std::wstring>{L"Tessarine - work.lnk"});
}

TEST_F(DesktopShortcuts, AFailureIsARedLineAndChangesNothing) {
    // An invalid name, no desktop folder, and a desktop that is a file.
    Make(SwitchTo(L"work", 2), L"Tessarine: work");
    MakeDesktopShortcut(L"", SwitchTo(L"work", 2), L"Tessarine - work", [](std::wstring_view) { return true; }, {},
                        status);
    WriteFileBytes(folder_.Path() + L"NoFolder", "a file");
    MakeDesktopShortcut(folder_.Path() + L"NoFolder", SwitchTo(L"work", 2), L"Tessarine - work",
                        [](std::wstring_view) { return true; }, {}, status);
    EXPECT_EQ(status.lines, (Lines{Error(L"Invalid shortcut name! No shortcut made."),
                                   Error(L"There is no desktop folder! No shortcut made."),
                                   Error(L"Could not make desktop shortcut \"Tessarine - work\"!")}));
    EXPECT_EQ(TreeListing(desktop_), std::vector<std::wstring>{});
    EXPECT_EQ(ReadFileBytes(folder_.Path() + L"NoFolder"), "a file");
}

TEST_F(DesktopShortcuts, ACopyACutLeftBesideItIsClearedAndOthersStay) {
    WriteFileBytes(desktop_ + L"\\" + TemporaryNameFor(L"Tessarine - work.lnk", 0x1234ABCD), "cut off");
    WriteFileBytes(desktop_ + L"\\notes.txt", "mine");
    Make(SwitchTo(L"work", 2), L"Tessarine - work");
    EXPECT_EQ(TreeListing(desktop_), (std::vector<std::wstring>{L"Tessarine - work.lnk", L"notes.txt"}));
}

TEST_F(DesktopShortcuts, ThoseOfTheRenamedProfileFollowAndNoOthers) {
    const std::wstring otherProgram = folder_.Path() + L"Other.exe";
    WriteFileBytes(otherProgram, "another program");
    Make(SwitchTo(L"work", 0), L"Tessarine - work");                       // prefilled name: renamed too
    Make(SwitchTo(L"work", 1, 0x64B), L"Office");                           // own name: kept
    Make(SwitchTo(L"Work", 2), L"Big screen");                              // the name in another case
    Make(SwitchTo(L"gaming", 2), L"Tessarine - gaming");                    // another profile
    Make(Shortcut{otherProgram, L"/restore \"work\"", L"", L"", 0, 0, L""}, L"Not ours");  // another program
    status.lines.clear();

    EXPECT_EQ(MakeShortcutsFollow(desktop_, Program(), L"work", L"job", status), 3);
    EXPECT_EQ(status.lines, Lines{});
    EXPECT_EQ(TreeListing(desktop_), (std::vector<std::wstring>{L"Big screen.lnk", L"Not ours.lnk", L"Office.lnk",
                                                                L"Tessarine - gaming.lnk", L"Tessarine - job.lnk"}));
    EXPECT_EQ(Read(L"Tessarine - job"), SwitchTo(L"job", 0));
    EXPECT_EQ(Read(L"Office"), SwitchTo(L"job", 1, 0x64B));
    EXPECT_EQ(Read(L"Big screen"), SwitchTo(L"job", 2));
    EXPECT_EQ(Read(L"Tessarine - gaming"), SwitchTo(L"gaming", 2));
    EXPECT_EQ(Read(L"Not ours")->arguments, L"/restore \"work\"");
}

TEST_F(DesktopShortcuts, OneThatFollowsKeepsWhatTheUserSetOnIt) {
    // The two ways a shortcut follows: under the prefilled name it is
    // written anew beside itself, under the user's own name over itself.
    // Each was made by the program and then changed by the user in its
    // properties: another icon, key, working folder and comment, and the
    // window it runs in. Wine's link object keeps all but the window state
    // when it loads and saves a shortcut (it drops run as administrator too),
    // so the shortcuts are loaded here as Windows loads them: a shortcut made
    // anew from what the program reads of it, rather than loaded and saved
    // back, would run in a normal window.
    const std::wstring userFolder = folder_.Path() + L"Desktop";
    Make(SwitchTo(L"work", 0), L"Tessarine - work");
    Make(SwitchTo(L"work", 1), L"Office");
    const auto setByTheUser = [&](int scopeIndex, std::wstring comment) {
        return Shortcut{Program(), SwitchArguments(L"work", scopeIndex), userFolder, L"C:\\windows\\regedit.exe", 2,
                        MAKEWORD('J', HOTKEYF_CONTROL | HOTKEYF_SHIFT), std::move(comment)};
    };
    ASSERT_TRUE(WriteShortcut(setByTheUser(0, L"my settings"), ShortcutFile(desktop_, L"Tessarine - work")));
    ASSERT_TRUE(WriteShortcut(setByTheUser(1, L"Switches Tessarine to the profile \"work\""),
                              ShortcutFile(desktop_, L"Office")));
    SetShowCommandIn(ShortcutFile(desktop_, L"Tessarine - work"), SW_SHOWMINNOACTIVE);
    SetShowCommandIn(ShortcutFile(desktop_, L"Office"), SW_SHOWMAXIMIZED);
    status.lines.clear();

    {
        const ScopedShortcutLoading asWindowsLoads(LoadKeepingTheWindowState);
        EXPECT_EQ(MakeShortcutsFollow(desktop_, Program(), L"work", L"job", status), 2);
    }
    EXPECT_EQ(status.lines, Lines{});
    EXPECT_EQ(ShowCommandIn(ShortcutFile(desktop_, L"Tessarine - job")), SW_SHOWMINNOACTIVE);
    EXPECT_EQ(ShowCommandIn(ShortcutFile(desktop_, L"Office")), SW_SHOWMAXIMIZED);
    EXPECT_EQ(TreeListing(desktop_), (std::vector<std::wstring>{L"Office.lnk", L"Tessarine - job.lnk"}));
    Shortcut renamed = setByTheUser(0, L"my settings");
    renamed.arguments = SwitchArguments(L"job", 0);
    EXPECT_EQ(Read(L"Tessarine - job"), renamed);
    // Our own comment names the new profile.
    Shortcut office = setByTheUser(1, L"Switches Tessarine to the profile \"job\"");
    office.arguments = SwitchArguments(L"job", 1);
    EXPECT_EQ(Read(L"Office"), office);
}

// A shortcut the link object cannot read may be one of ours: it is named,
// changes nothing, and the others still follow.
struct UnreadableCase {
    const char* what;
    const wchar_t* name;
    bool held;  // a shortcut of ours that another program holds without sharing
};

const UnreadableCase kUnreadableCases[] = {
    {"damaged, under the prefilled name", L"Tessarine - work", false},
    {"damaged, under another name", L"Office", false},
    {"held by another program", L"Office", true},
};

class UnreadableShortcut : public DesktopShortcuts, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableShortcut, IsNamedInARedLineAndLeftAsItIs) {
    const UnreadableCase& c = GetParam();
    const std::wstring file = ShortcutFile(desktop_, c.name);
    if (c.held)
        Make(SwitchTo(L"work", 2), c.name);
    else
        WriteFileBytes(file, "not a shortcut at all");
    const auto before = ReadFileBytes(file);
    Make(SwitchTo(L"work", 1), L"Other");
    status.lines.clear();
    {
        std::optional<LockedFile> holder;
        if (c.held) holder.emplace(file, Holder::Dock);
        EXPECT_EQ(MakeShortcutsFollow(desktop_, Program(), L"work", L"job", status), 1);
    }
    EXPECT_EQ(status.lines, Lines{Error(L"Desktop shortcut " + Quoted(c.name) +
                                        L" could not be checked and may still switch to \"work\"!")});
    EXPECT_EQ(ReadFileBytes(file), before);
    EXPECT_EQ(Read(L"Other"), SwitchTo(L"job", 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableShortcut, testing::ValuesIn(kUnreadableCases), NamedByWhat());

TEST_F(DesktopShortcuts, APrefilledNameThatIsTakenKeepsTheOldName) {
    Make(SwitchTo(L"work", 2), L"Tessarine - work");
    WriteFileBytes(desktop_ + L"\\Tessarine - job.lnk", "the user's");
    EXPECT_EQ(MakeShortcutsFollow(desktop_, Program(), L"work", L"job", status), 1);
    EXPECT_EQ(Read(L"Tessarine - work"), SwitchTo(L"job", 2));
    EXPECT_EQ(ReadFileBytes(desktop_ + L"\\Tessarine - job.lnk"), "the user's");
}

// ---- Another shortcut with the key: Windows takes the keys of both desktops'
// shortcuts and of all in both Start menus, at any depth.

enum class KeyPlace { Desktop, CommonDesktop, StartMenu, CommonStartMenu };

constexpr BYTE kCtrlAlt = HOTKEYF_CONTROL | HOTKEYF_ALT;
constexpr WORD kCtrlAltC = MAKEWORD('C', kCtrlAlt);

// The shortcuts the user has when the program makes one with Ctrl+Alt+C, all
// at once, each with the line it gets after "made." (empty: none). Where a
// place has two that are named, the one in the place itself comes first,
// those in its folders after.
struct OtherShortcut {
    KeyPlace place;
    const wchar_t* name;  // with the folders below the place
    WORD key;
    const wchar_t* line;
};

const OtherShortcut kOtherShortcuts[] = {
    {KeyPlace::Desktop, L"Office", kCtrlAltC,
     L"The shortcut \"Office\" on your desktop has the same shortcut key: the key may start it instead."},
    // Windows takes no key from a folder on the desktop.
    {KeyPlace::Desktop, L"Tools\\Office", kCtrlAltC, L""},
    // The one replaced gives its key up.
    {KeyPlace::Desktop, L"Tessarine - work", kCtrlAltC, L""},
    {KeyPlace::Desktop, L"Paste", MAKEWORD('V', kCtrlAlt), L""},
    {KeyPlace::CommonDesktop, L"Office", kCtrlAltC,
     L"The shortcut \"Office\" on the desktop of all users has the same shortcut key: the key may start it "
     L"instead."},
    {KeyPlace::CommonDesktop, L"Without a key", 0, L""},
    // The extended-key flag tells only which of two keys of the name was
    // typed.
    {KeyPlace::StartMenu, L"Other key of the name", MAKEWORD('C', kCtrlAlt | HOTKEYF_EXT),
     L"The shortcut \"Other key of the name\" in your Start menu has the same shortcut key: the key may start it "
     L"instead."},
    {KeyPlace::StartMenu, L"Programs\\Tools\\Office", kCtrlAltC,
     L"The shortcut \"Programs\\Tools\\Office\" in your Start menu has the same shortcut key: the key may start "
     L"it instead."},
    {KeyPlace::StartMenu, L"Programs\\Shifted", MAKEWORD('C', kCtrlAlt | HOTKEYF_SHIFT), L""},
    {KeyPlace::CommonStartMenu, L"Programs\\Office", kCtrlAltC,
     L"The shortcut \"Programs\\Office\" in the Start menu of all users has the same shortcut key: the key may "
     L"start it instead."},
};

TEST_F(DesktopShortcuts, OthersWithTheKeyOnADesktopOrInAStartMenuAreNamedAndTheShortcutIsMadeAllTheSame) {
    const RedirectedShellFolders shell(folder_.Path());
    const auto folderOf = [&](KeyPlace place) {
        switch (place) {
        case KeyPlace::Desktop: return shell.Desktop();
        case KeyPlace::CommonDesktop: return shell.CommonDesktop();
        case KeyPlace::StartMenu: return shell.StartMenu();
        case KeyPlace::CommonStartMenu: return shell.CommonStartMenu();
        }
        return std::wstring();
    };
    Lines expected{Success(L"Desktop shortcut \"Tessarine - work\" made.")};
    for (const OtherShortcut& other : kOtherShortcuts) {
        const std::wstring file = ShortcutFile(folderOf(other.place), other.name);
        MakeFolder(file.substr(0, file.rfind(L'\\')));
        ASSERT_TRUE(WriteShortcut(Shortcut{L"C:\\windows\\notepad.exe", L"", L"", L"", 0, other.key, L"the user's"},
                                  file));
        if (*other.line) expected.push_back(Notice(other.line));
    }
    // One the link object cannot read is passed over, in every place.
    const KeyPlace everyPlace[] = {KeyPlace::Desktop, KeyPlace::CommonDesktop, KeyPlace::StartMenu,
                                   KeyPlace::CommonStartMenu};
    for (const KeyPlace place : everyPlace) WriteFileBytes(ShortcutFile(folderOf(place), L"Broken"), "not a shortcut");

    keyPlaces = ShortcutKeyPlaces();
    ASSERT_EQ(keyPlaces.size(), std::size(everyPlace));
    for (size_t index = 0; index < keyPlaces.size(); ++index)
        EXPECT_EQ(keyPlaces[index].folder, folderOf(everyPlace[index])) << index;
    Make(SwitchTo(L"work", 2, kCtrlAltC), L"Tessarine - work", true);
    EXPECT_EQ(status.lines, expected);
    EXPECT_EQ(Read(L"Tessarine - work"), SwitchTo(L"work", 2, kCtrlAltC));
}
}  // namespace
