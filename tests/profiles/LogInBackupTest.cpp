// The automatic backup at log-in: which command lines run it and start the
// dock, what Windows' start-up list turns off, and switching it on and off
// against Startup folders of the test's own and the test prefix's Run keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "common/ShellLink.h"
#include "common/Text.h"
#include "profiles/LogInBackup.h"
#include "profiles/ProfileShortcuts.h"
#include "support/CaseNames.h"
#include "support/RecordingStatus.h"
#include "support/ShellPlaces.h"
#include "support/TempDockFolder.h"

// The printers of the two program types stand outside the unnamed namespace because GoogleTest
// finds PrintTo by argument-dependent lookup. The labels follow the order of the values in the
// expected braces further down: {true, false, false} is a backup that runs without a shortcut of
// ours.
void PrintTo(const LogInState& s, std::ostream* os) {
    *os << "{backup " << s.automaticBackup << ", ours " << s.ourShortcut << ", dock " << s.dockStartsItself << "}";
}

// The place is printed as a number because an enumeration has no text of its own. The wide strings
// go through PrintToString, since a narrow stream does not take them.
void PrintTo(const LogInEntry& e, std::ostream* os) {
    *os << "{place " << static_cast<int>(e.place) << ", " << testing::PrintToString(e.name) << ", "
        << testing::PrintToString(e.commandLine) << ", off " << e.turnedOff << "}";
}

namespace {
using Lines = std::vector<StatusLine>;

// The path alone does not fix the place: the tests use it below both roots, and for the machine
// also in the 32-bit registry view.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kStartupFolderList[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\StartupFolder";
constexpr wchar_t kRunList[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
// Ends in a backslash because the table of places appends the last part: "StartupFolder", "Run" or
// "Run32".
constexpr wchar_t kStartupList[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\";

// ---- Command lines, with real files: a path names an executable only
// where it is.

class CommandLineRule : public testing::Test {
protected:
    void SetUp() override {
        MakeFolder(folder_.Path() + L"My Dock");
        for (const std::wstring& file : {program_, blankProgram_, dock_}) WriteFileBytes(file, "x");
    }
    // Must stay the first member: the paths below are built from it, and members are initialized
    // in the order of their declaration.
    TempDockFolder folder_;
    std::wstring program_ = folder_.Path() + L"TessarineProfileManager.exe";
    // The same file name as program_, in a folder with a blank in its name. It serves both the
    // unquoted path with a blank and the program of another folder.
    std::wstring blankProgram_ = folder_.Path() + L"My Dock\\TessarineProfileManager.exe";
    std::wstring dock_ = folder_.Path() + L"Tessarine.exe";
};

// Pins down that "/auto" counts only as the first argument and only in lower case. Blanks before
// the program, a tab after it, quotes around the argument and further arguments change nothing:
// "/auto more" runs the backup, "/restore work /auto" does not.
TEST_F(CommandLineRule, TheAutomaticBackupIsThisProgramWithAutoFirst) {
    struct Case {
        std::wstring commandLine;
        // Refers to a path of the fixture, which outlives the table; a temporary string must not
        // be put here.
        const std::wstring& program;
        bool runs;
    };
    const Case cases[] = {
        {L"\"" + program_ + L"\" /auto", program_, true},
        {L"  \"" + program_ + L"\"\t/auto more", program_, true},
        {program_ + L" /auto", program_, true},
        {L"\"" + program_ + L"\" \"/auto\"", program_, true},
        {blankProgram_ + L" /auto", blankProgram_, true},  // blanks in the path, no quotes
        {L"\"" + blankProgram_ + L"\" /auto", blankProgram_, true},
        {L"\"" + program_ + L"\"", program_, false},
        {L"\"" + program_ + L"\" /AUTO", program_, false},
        {L"\"" + program_ + L"\" /restore work /auto", program_, false},
        {L"\"" + blankProgram_ + L"\" /auto", program_, false},  // another folder's program
        {L"\"" + dock_ + L"\" /auto", program_, false},
        {L"", program_, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunsAutomaticBackup(c.commandLine, c.program), c.runs) << testing::PrintToString(c.commandLine);
}

// Two results must be kept apart: an empty string means that the line starts the executable
// without arguments, no value means that it starts something else. The rest of the line comes back
// untrimmed, so the blank before "-tray" is part of it.
TEST_F(CommandLineRule, ArgumentsComeOnlyWhenTheLineStartsThatExecutable) {
    EXPECT_EQ(ArgumentsWhenStarting(L"\"" + dock_ + L"\" -tray", dock_), L" -tray");
    EXPECT_EQ(ArgumentsWhenStarting(dock_, dock_), L"");
    // Another spelling of the same path.
    std::wstring upper = dock_;
    ::CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    // The argument is the path in capitals, so this holds only while paths are compared without
    // regard to case.
    EXPECT_EQ(ArgumentsWhenStarting(L"\"" + upper + L"\"", dock_), L"");
    EXPECT_EQ(ArgumentsWhenStarting(L"\"" + program_ + L"\" /auto", dock_), std::nullopt);
    EXPECT_EQ(ArgumentsWhenStarting(L"C:\\Other\\Tessarine.exe", dock_), std::nullopt);
}

// Only the lowest bit of the first byte decides: 0x02 and 0x06 leave the entry on, 0x01, 0x03 and
// 0x07 turn it off. The length does not matter, a single byte is enough, and an empty value counts
// as on.
TEST(StartupListRule, AnOddFirstByteTurnsTheEntryOff) {
    const struct {
        std::vector<BYTE> value;
        bool off;
    } cases[] = {
        {{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false}, {{0x03, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 1, 2, 3, 4}, true},
        {{0x06, 0, 0, 0}, false}, {{0x07, 0, 0, 0}, true}, {{0x01}, true}, {{}, false},
    };
    // An empty value has no first byte to show, so a failure of that row prints -1.
    for (const auto& c : cases) EXPECT_EQ(IsTurnedOffInStartupList(c.value), c.off) << int(c.value.empty() ? -1 : c.value[0]);
}

// ---- The state the entries give.

struct StateCase {
    const char* what;
    // Where a row leaves out the last value of an entry, the entry is not turned off.
    std::vector<LogInEntry> entries;
    LogInState expected;
};

// These strings come before the table because it copies them while it is built, and objects of one
// source file are initialized from top to bottom.
const std::wstring kProgram = L"C:\\Dock\\TessarineProfileManager.exe";
const std::wstring kDock = L"C:\\Dock\\Tessarine.exe";
const std::wstring kOurs = L"Tessarine (automatic backup).lnk";
const std::wstring kAuto = L"\"C:\\Dock\\TessarineProfileManager.exe\" /auto";

// The three results are independent of each other. Turning our shortcut off clears the first but
// not the second, as the shortcut is still there. The second needs both our name and the user's
// own Startup folder: the same name in the folder of all users gives only the first.
const StateCase kStateCases[] = {
    {"nothing at log-in", {}, {false, false, false}},
    {"our shortcut", {{LogInPlace::UserStartupFolder, kOurs, kAuto}}, {true, true, false}},
    {"our shortcut, turned off", {{LogInPlace::UserStartupFolder, kOurs, kAuto, true}}, {false, true, false}},
    {"our name in the all users' folder is no shortcut of ours",
     {{LogInPlace::CommonStartupFolder, kOurs, kAuto}}, {true, false, false}},
    {"a Run value of the machine made by hand", {{LogInPlace::MachineRun, L"Backup", kAuto}}, {true, false, false}},
    {"another folder's program",
     {{LogInPlace::UserRun, L"Backup", L"\"C:\\Other\\TessarineProfileManager.exe\" /auto"}}, {false, false, false}},
    {"this program without /auto", {{LogInPlace::UserRun, L"Open", L"\"" + kProgram + L"\""}}, {false, false, false}},
    {"the dock in the 32-bit Run key", {{LogInPlace::MachineRun32, L"Tessarine", L"\"" + kDock + L"\""}},
     {false, false, true}},
    {"the dock, turned off", {{LogInPlace::UserRun, L"Tessarine", L"\"" + kDock + L"\"", true}}, {false, false, false}},
    {"a dock of another folder", {{LogInPlace::UserRun, L"Tessarine", L"\"C:\\Other\\Tessarine.exe\""}},
     {false, false, false}},
    {"both", {{LogInPlace::UserStartupFolder, kOurs, kAuto}, {LogInPlace::CommonStartupFolder, L"T.lnk", kDock}},
     {true, true, true}},
};

class LogInStateRule : public testing::TestWithParam<StateCase> {};

// No such files exist: the paths are compared as written.
TEST_P(LogInStateRule, FollowsTheEntriesThatAreNotTurnedOff) {
    EXPECT_EQ(LogInStateOf(GetParam().entries, kProgram, kDock), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LogInStateRule, testing::ValuesIn(kStateCases), NamedByWhat());

// ---- Switching it on and off.

class LogInItem : public testing::Test {
protected:
    // Both Startup folders exist from the start here; the case of a missing one has a test of its
    // own below. The program and the dock are real files, so that command lines and shortcuts can
    // name them.
    void SetUp() override {
        for (const std::wstring& folder : {folders_.user, folders_.allUsers}) MakeFolder(folder);
        for (const std::wstring& file : {program_, folder_.Dock().DockExecutable()}) WriteFileBytes(file, "x");
    }
    // Asks the folders and the registry again at each call, so a test can change an entry and see
    // at once what the check mark would show.
    bool On() const { return IsAutomaticBackupAtLogIn(folders_, program_, folder_.Dock()); }
    // Goes the opposite way of the present state, so what it does depends on the entries a test
    // has set up. Its messages are added to status_, which is why the tests clear the lines
    // between two calls.
    void Switch() { SwitchAutomaticBackupAtLogIn(folders_, program_, folder_.Dock(), status_); }
    std::wstring OurFile() const { return ShortcutFile(folders_.user, kLogInShortcutName); }

    // Comes first so that COM is ready before anything else in the fixture and is let go last:
    // reading and writing shortcuts needs it.
    ComApartment com_;
    TempDockFolder folder_;
    TempDockFolder places_{L"places"};
    // Built from places_ and so declared after it. Both folders lie apart from the dock's folder,
    // and a listing of one shows nothing but log-in shortcuts.
    StartupFolders folders_{places_.Path() + L"Startup", places_.Path() + L"Common Startup"};
    std::wstring program_ = folder_.Path() + L"TessarineProfileManager.exe";
    RecordingStatus status_;
};

// The tests compare whole messages, so a change of wording in the program has to be made here too.
constexpr wchar_t kTurnedOn[] =
    L"Backup at every log-in turned on: the shortcut \"Tessarine (automatic backup)\" is in your Startup folder.";
constexpr wchar_t kTurnedOff[] = L"Backup at every log-in turned off: the shortcut \"Tessarine (automatic backup)\" "
                                 L"is removed from your Startup folder.";

TEST_F(LogInItem, OnMakesOurShortcutAndOffRemovesIt) {
    ASSERT_FALSE(On());
    Switch();
    EXPECT_EQ(status_.lines, Lines{Success(kTurnedOn)});
    EXPECT_TRUE(On());
    // Path() ends in a backslash, but the shortcut holds the dock's folder without one, so the
    // last character is taken off before the comparison.
    std::wstring dockFolder = folder_.Path();
    dockFolder.pop_back();
    EXPECT_EQ(ReadShortcut(OurFile()), (Shortcut{program_, L"/auto", dockFolder, program_, 0, 0,
                                                  L"Backs up Tessarine's settings as autobackup-1 and starts Tessarine"}));
    // The listing shows that one file was made and that nothing else was left beside it.
    EXPECT_EQ(TreeListing(folders_.user), std::vector<std::wstring>{L"Tessarine (automatic backup).lnk"});

    status_.lines.clear();
    Switch();
    EXPECT_EQ(status_.lines, Lines{Success(kTurnedOff)});
    EXPECT_FALSE(On());
    EXPECT_EQ(TreeListing(folders_.user), std::vector<std::wstring>{});
}

// Either entry alone would set the check mark, so the switch goes the way of turning off. As there
// is no shortcut of ours to remove, no success is reported, only a notice for each entry that
// remains, the Startup folder before the Run key.
TEST_F(LogInItem, AnEntryMadeByHandChecksItAndStaysWhenItIsSwitchedOff) {
    WriteShortcut(Shortcut{program_, L"/auto", L"", L"", 0, 0, L""}, folders_.allUsers + L"\\Backup first.lnk");
    const ScopedRegistryValue run(HKEY_CURRENT_USER, kRunKey, L"Tessarine backup", Quoted(program_) + L" /auto");
    ASSERT_TRUE(On());
    Switch();
    EXPECT_EQ(status_.lines,
              (Lines{Notice(L"\"Backup first.lnk\" in the Startup folder of all users still runs the automatic backup "
                            L"at log-in; it is not ours to remove."),
                     Notice(L"\"Tessarine backup\" in your Run key still runs the automatic backup at log-in; it is "
                            L"not ours to remove.")}));
    EXPECT_TRUE(FileExists(folders_.allUsers + L"\\Backup first.lnk"));
    // Still checked after switching off, because the mark tells what the next log-in will do and
    // not whether our shortcut exists.
    EXPECT_TRUE(On());

    // With ours beside them, off removes ours alone.
    WriteShortcut(Shortcut{program_, L"/auto", L"", L"", 0, 0, L""}, OurFile());
    status_.lines.clear();
    Switch();
    ASSERT_FALSE(status_.lines.empty());
    // Only the first line is compared here; the notices about entries made by hand are checked in
    // full above.
    EXPECT_EQ(status_.lines.front(), Success(kTurnedOff));
    EXPECT_FALSE(FileExists(OurFile()));
    EXPECT_TRUE(FileExists(folders_.allUsers + L"\\Backup first.lnk"));
}

constexpr wchar_t kStaysOff[] =
    L"Backup at every log-in stays off: the shortcut \"Tessarine (automatic backup)\" is in your Startup folder, "
    L"but Windows keeps it turned off. Turn it on in the Startup tab of the Task Manager.";

// Windows' start-up list keeps its state by the shortcut's name, also of a
// shortcut that is gone: turning the item on says what the next log-in
// will do, and the check mark agrees, before and after the user turns it
// on in the Task Manager.
struct StartupListCase {
    const char* what;
    // Whether the shortcut is already in the folder before the switch. In each row it must be
    // there afterwards.
    bool ourShortcutBefore;
    std::optional<BYTE> ourNameInTheList;  // the first byte of its value, or no value
    bool anotherEntryTurnedOff;            // a Run value of the user's that runs /auto, turned off
    Lines lines;
    // The check mark right after the switch, before the test plays the user who turns the entry
    // on.
    bool checked;
};

// Stands in the unnamed namespace because its type does. Without it GoogleTest would show the
// bytes of the row as the parameter.
void PrintTo(const StartupListCase& c, std::ostream* os) { *os << c.what; }

// In the first two rows the odd 0x03 outlasts the switch, so a notice takes the place of the
// success. With the even 0x02 the same missing shortcut is reported as turned on. In the last row
// the entry that is off counts for nothing, so the switch makes our shortcut instead of a notice
// about the other entry.
const StartupListCase kStartupListCases[] = {
    {"ours, turned off", true, 0x03, false, {Notice(kStaysOff)}, false},
    {"ours removed, its name still turned off", false, 0x03, false, {Notice(kStaysOff)}, false},
    {"ours removed, its name turned on again", false, 0x02, false, {Success(kTurnedOn)}, true},
    {"another entry turned off", false, std::nullopt, true, {Success(kTurnedOn)}, true},
};

// Takes WithParamInterface and not TestWithParam, because LogInItem already brings testing::Test
// and a second copy of that base would be ambiguous.
class StartupListRow : public LogInItem, public testing::WithParamInterface<StartupListCase> {};

TEST_P(StartupListRow, TurningItOnSaysWhatTheLogInWillDo) {
    const StartupListCase& c = GetParam();
    if (c.ourShortcutBefore) ASSERT_TRUE(WriteShortcut(Shortcut{program_, L"/auto", L"", L"", 0, 0, L""}, OurFile()));
    // Declared outside the conditions so that the values a row needs stay in the registry until
    // the end of the test and not just to the end of an if.
    std::optional<ScopedRegistryValue> listed, other, otherOff;
    if (c.ourNameInTheList)
        listed.emplace(HKEY_CURRENT_USER, kStartupFolderList, L"Tessarine (automatic backup).lnk",
                       std::vector<BYTE>{*c.ourNameInTheList, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Takes two values of the same name: one in the Run key that starts the backup, and one in the
    // start-up list that turns exactly this entry off.
    if (c.anotherEntryTurnedOff) {
        other.emplace(HKEY_CURRENT_USER, kRunKey, L"Backup by hand", Quoted(program_) + L" /auto");
        otherOff.emplace(HKEY_CURRENT_USER, kRunList, L"Backup by hand", std::vector<BYTE>{0x03, 0, 0, 0});
    }
    // Holds in each row, and has to: were the item on already, the switch below would turn it off.
    ASSERT_FALSE(On());

    Switch();
    EXPECT_EQ(status_.lines, c.lines);
    EXPECT_TRUE(FileExists(OurFile()));
    EXPECT_EQ(On(), c.checked);

    // Turned on in the Task Manager, it runs at the next log-in.
    listed.reset();
    // Has the same key and name as the value let go just before, so the two never overlap. The
    // shortcut is not written again: the even first byte alone brings the check mark.
    const ScopedRegistryValue turnedOn(HKEY_CURRENT_USER, kStartupFolderList, L"Tessarine (automatic backup).lnk",
                                       std::vector<BYTE>{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(On());
}

INSTANTIATE_TEST_SUITE_P(Table, StartupListRow, testing::ValuesIn(kStartupListCases), NamedByWhat());

// A new profile, or one whose folders were redirected, may have no Startup
// folder yet: turning the item on has the shell make it.
TEST(LogInItemOfThisUser, AStartupFolderThatDoesNotExistYetIsMade) {
    const ComApartment com;
    const TempDockFolder folder;
    const TempDockFolder places(L"places");
    // From here on StartupFolders::OfThisUser() leads into the test's own folder, which the calls
    // below rely on, as they are not handed a folder.
    const RedirectedShellFolders redirected(places.Path());
    const std::wstring program = folder.Path() + L"TessarineProfileManager.exe";
    WriteFileBytes(program, "x");
    // RemoveDirectoryW takes only an empty folder, so this also shows that the folder was there
    // and held nothing.
    ASSERT_TRUE(::RemoveDirectoryW(redirected.Startup().c_str()));
    // A missing Startup folder reads as "not turned on", not as a failure, so the switch that
    // follows turns the item on.
    ASSERT_FALSE(IsAutomaticBackupAtLogIn(StartupFolders::OfThisUser(), program, folder.Dock()));

    RecordingStatus status;
    SwitchAutomaticBackupAtLogInOfThisUser(program, folder.Dock(), status);
    EXPECT_EQ(status.lines, Lines{Success(kTurnedOn)});
    EXPECT_TRUE(FileExists(ShortcutFile(redirected.Startup(), kLogInShortcutName)));
    EXPECT_TRUE(IsAutomaticBackupAtLogIn(StartupFolders::OfThisUser(), program, folder.Dock()));

    // Turning it off makes no folder: with the folder gone again, an entry
    // of the user's runs the backup, which stays.
    ASSERT_TRUE(::DeleteFileW(ShortcutFile(redirected.Startup(), kLogInShortcutName).c_str()));
    // Works only because the shortcut was deleted first: a folder that still holds a file is not
    // removed.
    ASSERT_TRUE(::RemoveDirectoryW(redirected.Startup().c_str()));
    // With the shortcut gone, this value is what keeps the item on. Without it the next switch
    // would turn the item on and make the folder again.
    const ScopedRegistryValue run(HKEY_CURRENT_USER, kRunKey, L"Backup by hand", Quoted(program) + L" /auto");
    status.lines.clear();
    SwitchAutomaticBackupAtLogInOfThisUser(program, folder.Dock(), status);
    EXPECT_EQ(status.lines, Lines{Notice(L"\"Backup by hand\" in your Run key still runs the automatic backup at "
                                         L"log-in; it is not ours to remove.")});
    EXPECT_FALSE(FolderExists(redirected.Startup()));
}

TEST_F(LogInItem, ADockThatStartsItselfIsToldWhenItIsSwitchedOn) {
    const ScopedRegistryValue run(HKEY_CURRENT_USER, kRunKey, L"Tessarine", Quoted(folder_.Dock().DockExecutable()));
    Switch();
    // The success comes first and the notice after it: a dock that starts by itself does not keep
    // the item from being turned on.
    EXPECT_EQ(status_.lines, (Lines{Success(kTurnedOn),
                                    Notice(L"Tessarine also starts by itself at log-in: turn that off in Tessarine, or "
                                           L"the automatic backup finds it running.")}));
    // Turned off in the start-up list it starts nothing.
    const ScopedRegistryValue off(HKEY_CURRENT_USER, kRunList, L"Tessarine", std::vector<BYTE>{0x03, 0, 0, 0});
    status_.lines.clear();
    // The item is on at this point, so the first call turns it off and the second on again. Both
    // messages land in the same list, and the second comes without the notice about the dock.
    Switch();
    Switch();
    EXPECT_EQ(status_.lines, (Lines{Success(kTurnedOff), Success(kTurnedOn)}));
}

// The shortcut has our name but does not run the backup, so the item counts as off and the switch
// tries to turn it on. It must then refuse and not write over a file that belongs to the user.
TEST_F(LogInItem, AShortcutOfOurNameThatStartsSomethingElseIsLeftAlone) {
    const std::wstring other = folder_.Path() + L"Other.exe";
    WriteFileBytes(other, "x");
    WriteShortcut(Shortcut{other, L"", L"", L"", 0, 0, L""}, OurFile());
    Switch();
    EXPECT_EQ(status_.lines, Lines{Error(L"Your Startup folder has a \"Tessarine (automatic backup)\" that starts "
                                         L"something else! Nothing changed.")});
    EXPECT_EQ(ReadShortcut(OurFile())->target, other);
    EXPECT_FALSE(On());
}

// ---- Each place where Windows finds what it starts at log-in: the entry
// is read there (the machine keeps its 32-bit programs' Run key in a
// registry view of its own) and only that place's key of the start-up list
// turns it off; the same name turned off in another place's key is another
// entry's.

struct PlaceCase {
    const char* what;
    // What the entry must report as its place when it is read back.
    LogInPlace place;
    std::wstring name;                      // the shortcut's file, or the Run value
    std::wstring StartupFolders::*folder;   // the folder of the shortcut, or null for
    HKEY runRoot;                           // a value of this root's Run key
    REGSAM runView;                         // in this registry view
    HKEY listRoot;                          // where Windows' start-up list keeps its state
    // Only the last part of the key, to be appended to kStartupList.
    const wchar_t* listKey;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

// No two rows share both the root and the key of the start-up list, so each row has four others to
// be tested against. "Run32" stands below the same root as the machine's "Run"; the Run values
// themselves differ only in the registry view.
const PlaceCase kPlaceCases[] = {
    {"your Startup folder", LogInPlace::UserStartupFolder, L"Backup row.lnk", &StartupFolders::user, nullptr, 0,
     HKEY_CURRENT_USER, L"StartupFolder"},
    {"the Startup folder of all users", LogInPlace::CommonStartupFolder, L"Backup row.lnk", &StartupFolders::allUsers,
     nullptr, 0, HKEY_LOCAL_MACHINE, L"StartupFolder"},
    {"your Run key", LogInPlace::UserRun, L"Backup row", nullptr, HKEY_CURRENT_USER, 0, HKEY_CURRENT_USER, L"Run"},
    {"the machine's Run key", LogInPlace::MachineRun, L"Backup row", nullptr, HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY,
     HKEY_LOCAL_MACHINE, L"Run"},
    {"the machine's Run key for 32-bit programs", LogInPlace::MachineRun32, L"Backup row", nullptr,
     HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, HKEY_LOCAL_MACHINE, L"Run32"},
};

class LogInPlaceRow : public LogInItem, public testing::WithParamInterface<PlaceCase> {
protected:
    // What the entries say of the case's entry; the prefix's registry may
    // hold entries of its own.
    std::vector<LogInEntry> EntriesNamedAsTheCase() const {
        std::vector<LogInEntry> found;
        // The reference is not const so that the matching entries can be moved out of the list.
        for (LogInEntry& entry : LogInEntries(folders_))
            if (entry.name == GetParam().name) found.push_back(std::move(entry));
        return found;
    }
};

TEST_P(LogInPlaceRow, IsReadThereAndTurnedOffOnlyByItsOwnStartupListKey) {
    const PlaceCase& c = GetParam();
    // Expected of shortcuts too: an entry from a Startup folder gives its quoted target and its
    // arguments in the same form as a Run value.
    const std::wstring commandLine = Quoted(program_) + L" /auto";
    std::optional<ScopedRegistryValue> run;
    if (c.folder)
        ASSERT_TRUE(
            WriteShortcut(Shortcut{program_, L"/auto", L"", L"", 0, 0, L""}, folders_.*c.folder + L'\\' + c.name));
    else
        run.emplace(c.runRoot, kRunKey, c.name, commandLine, c.runView);
    const std::vector<BYTE> turnedOff{0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Held until the end of the test, so the same name stays turned off everywhere else during
    // both halves. The pointers let the vector grow without moving the values themselves.
    std::vector<std::unique_ptr<ScopedRegistryValue>> offElsewhere;
    // Picks the keys of the other places. For "your Run key" these are StartupFolder of the user
    // and StartupFolder, Run and Run32 of the machine. One side is made a string view so that the
    // texts are compared and not the addresses of the literals.
    for (const PlaceCase& other : kPlaceCases)
        if (other.listRoot != c.listRoot || std::wstring_view(other.listKey) != c.listKey)
            offElsewhere.push_back(std::make_unique<ScopedRegistryValue>(
                other.listRoot, kStartupList + std::wstring(other.listKey), c.name, turnedOff));
    // Four values that turn this name off are in place, and the entry still counts as on.
    EXPECT_EQ(EntriesNamedAsTheCase(), (std::vector<LogInEntry>{{c.place, c.name, commandLine, false}}));
    EXPECT_TRUE(On());

    const ScopedRegistryValue off(c.listRoot, kStartupList + std::wstring(c.listKey), c.name, turnedOff);
    // The entry is still listed, with only its last value changed: one that is turned off is
    // reported as such and not left out.
    EXPECT_EQ(EntriesNamedAsTheCase(), (std::vector<LogInEntry>{{c.place, c.name, commandLine, true}}));
    EXPECT_FALSE(On());
}

INSTANTIATE_TEST_SUITE_P(Table, LogInPlaceRow, testing::ValuesIn(kPlaceCases), NamedByWhat());
}  // namespace
