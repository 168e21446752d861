// Switching to a profile without a window, against real folders, with the
// dock as plain values: what is checked before the dock is touched, when the
// dock is closed and started again, what is kept in "before-switch", and
// what the one message box says.
#include "profiles/ProfileSwitch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/Text.h"
#include "profiles/BeforeSwitch.h"
#include "profiles/ProfileName.h"
#include "support/CaseNames.h"
#include "support/FakeDock.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"

namespace {
// The docks as the switch meets them; what each flag means is in support/FakeDock.h.
constexpr Docks kNoDock{false, false, false};
// The first three flags are, in order: ours runs, ours closes when asked, and a dock of another
// folder runs. The tests below read them back as oursRunning, oursCloses and otherRunning.
constexpr Docks kClosing{true, true, false};
constexpr Docks kRefusing{true, false, false};
// Ours does not run here, yet the switch must still stop: a dock of another folder counts as still
// running, and the table expects no start after the close because there was none of ours to bring
// back.
constexpr Docks kOtherFolder{false, false, true};
constexpr Docks kClosingAndOtherFolder{true, true, true};
// Differs from kRefusing only in the fourth flag, and the table expects the same outcome for both.
// The switch therefore cannot conclude from the usual detection alone that ours is gone.
constexpr Docks kRefusingUnseen{true, false, false, false};
// The fifth flag makes the start fail. The flags are positional, so the fourth has to be written
// out to reach it.
constexpr Docks kNoDockAndNoStart{false, false, false, true, true};
constexpr Docks kClosingAndOtherFolderAndNoStart{true, true, true, true, true};
// The sixth flag is the administrator case. It ends in DockStillRunning like kRefusing, but with a
// message of its own.
constexpr Docks kElevated{true, false, false, true, false, true};

using Tags = std::vector<std::string>;  // the live files' tags, in kProfileFileSet's order
// The order is DockItems.xml, DockletsData.xml, Settings.xml, so the third tag is the settings and
// the first two are the items and docklets. A tag tells which set of files a live file's content
// came from. These constants stand above the tables because the tables copy them while the program
// initializes, which runs from top to bottom within a file.
const Tags kOld{"live", "live", "live"};
const Tags kRestored{"saved", "saved", "saved"};
const Tags kSettingsRestored{"live", "live", "saved"};
// Also the expected state when a complete restore cannot replace Settings.xml: the other two files
// are still restored and are not rolled back.
const Tags kItemsRestored{"saved", "saved", "live"};
// An empty list, unlike a list with an empty tag in it: {"live", "", "live"} further down is a
// profile that exists but lacks its second file.
const Tags kNone{};  // no such profile

// What the switch left in "before-switch".
Tags KeptTags(const TempDockFolder& folder) { return folder.ProfileTags(std::wstring(kBeforeSwitchName)); }

// A tree without the kept profile, to compare with the tree before the switch.
Tree WithoutKept(Tree tree) { return WithoutProfile(std::move(tree), std::wstring(kBeforeSwitchName)); }

// Picks the message boxes out of everything reported, in order. Other kinds of status line are
// left out, so they may change without breaking the tables, while a second box makes the
// comparison with the one expected text fail.
std::vector<std::wstring> MessagesOf(const RecordingStatus& status) {
    std::vector<std::wstring> messages;
    for (const StatusLine& line : status.lines)
        if (line.kind == StatusLine::Kind::Message) messages.push_back(line.text);
    return messages;
}

// The indexes are those SwitchArguments takes: 0 writes /settings, 1 writes /items and 2 writes no
// option at all.
const std::optional<RestoreScope> kComplete = RestoreScopeOfIndex(2);
const std::optional<RestoreScope> kSettingsOnly = RestoreScopeOfIndex(0);
const std::optional<RestoreScope> kItemsOnly = RestoreScopeOfIndex(1);
// No scope stands for options after the name that could not be read. The switch has to refuse it
// even though the profile it names exists.
const std::optional<RestoreScope> kNotUnderstood = std::nullopt;

// The same text whether ours refused or another folder's dock is in the way. When ours closed and
// then cannot be started again, the row appends a second line to it.
const std::wstring kStillRunning =
    L"Tessarine is still running, so the profile \"work\" was not restored. Please close Tessarine, then try again.";

// One row is the call's input (name to readOnlyLiveFiles) followed by everything expected of it.
// ProfileShortcutsTest.cpp has another struct of this name; the unnamed namespaces keep the two
// types apart.
struct SwitchCase {
    const char* what;
    std::wstring name;
    std::optional<RestoreScope> scope;
    Docks docks;
    // Names from kProfileFileSet, without a folder. A read-only file makes its own restore fail
    // and leaves the others alone.
    std::vector<std::wstring> readOnlyLiveFiles;  // made read-only before the switch
    SwitchResult result;
    // What the dock was asked, in order. An empty list means the switch was refused before the
    // dock was touched, and the test uses exactly that to decide whether the whole folder must be
    // unchanged.
    std::vector<std::string> calls;
    // Checked twice: after the switch, and against what the dock found at each start.
    Tags liveAfter;
    std::wstring message;  // the one message box; empty: none
};

// The rows fix some rules that are easy to lose. The dock is started after a restore even if it
// was not running before. It is also started after a restore that failed in part. If ours closed
// but another folder's dock still runs, nothing is restored, yet ours is started again. A failed
// start decides the result even when a file failed too: with Settings.xml read-only and no start,
// the result is DockNotStarted, while the message still names the file.
const SwitchCase kCases[] = {
    {"dock not running", L"work", kComplete, kNoDock, {}, SwitchResult::Switched, {"close", "start"}, kRestored,
     L""},
    {"dock closes", L"work", kComplete, kClosing, {}, SwitchResult::Switched, {"close", "start"}, kRestored, L""},
    {"settings only", L"work", kSettingsOnly, kClosing, {}, SwitchResult::Switched, {"close", "start"},
     kSettingsRestored, L""},
    {"items and docklets only", L"work", kItemsOnly, kClosing, {}, SwitchResult::Switched, {"close", "start"},
     kItemsRestored, L""},
    {"the name in another case is the same folder", L"WORK", kComplete, kClosing, {}, SwitchResult::Switched,
     {"close", "start"}, kRestored, L""},
    {"a name with blanks and non-ASCII letters", L"\u00C6r\u00F8 \u041F\u0440\u043E\u0444", kComplete, kClosing,
     {}, SwitchResult::Switched, {"close", "start"}, kRestored, L""},
    {"a file missing outside the scope", L"no-settings", kItemsOnly, kClosing, {}, SwitchResult::Switched,
     {"close", "start"}, kItemsRestored, L""},

    {"dock refuses to close", L"work", kComplete, kRefusing, {}, SwitchResult::DockStillRunning, {"close"}, kOld,
     kStillRunning},
    {"ours does not close and the usual detection misses it", L"work", kComplete, kRefusingUnseen, {},
     SwitchResult::DockStillRunning, {"close"}, kOld, kStillRunning},
    {"ours runs as administrator: not asked, not waited for", L"work", kComplete, kElevated, {},
     SwitchResult::DockStillRunning, {"close"}, kOld,
     L"Tessarine runs as administrator, so this program cannot ask it to close. Close Tessarine, then try again."},
    {"a dock of another folder runs", L"work", kComplete, kOtherFolder, {}, SwitchResult::DockStillRunning,
     {"close"}, kOld, kStillRunning},
    {"ours closes but another folder's runs: ours starts again", L"work", kComplete, kClosingAndOtherFolder, {},
     SwitchResult::DockStillRunning, {"close", "start"}, kOld, kStillRunning},

    {"a live file cannot be replaced", L"work", kComplete, kClosing, {L"Settings.xml"}, SwitchResult::RestoreFailed,
     {"close", "start"}, kItemsRestored,
     L"The profile \"work\" was not restored completely:\nRestore of Settings.xml failed!\nTessarine has been "
     L"started."},
    {"two live files cannot be replaced", L"work", kItemsOnly, kNoDock, {L"DockItems.xml", L"DockletsData.xml"},
     SwitchResult::RestoreFailed, {"close", "start"}, kOld,
     L"The profile \"work\" was not restored completely:\nRestore of DockItems.xml failed!\nRestore of "
     L"DockletsData.xml failed!\nTessarine has been started."},

    {"the dock cannot be started", L"work", kComplete, kNoDockAndNoStart, {}, SwitchResult::DockNotStarted,
     {"close", "start"}, kRestored,
     L"The profile \"work\" was restored.\nTessarine could not be started. Please start it yourself."},
    {"a live file cannot be replaced and the dock cannot be started", L"work", kComplete, kNoDockAndNoStart,
     {L"Settings.xml"}, SwitchResult::DockNotStarted, {"close", "start"}, kItemsRestored,
     L"The profile \"work\" was not restored completely:\nRestore of Settings.xml failed!\nTessarine could not be "
     L"started. Please start it yourself."},
    {"ours closes but another folder's runs, and ours cannot be started again", L"work", kComplete,
     kClosingAndOtherFolderAndNoStart, {}, SwitchResult::DockNotStarted, {"close", "start"}, kOld,
     kStillRunning + L"\nTessarine could not be started again. Please start it yourself."},

    {"unknown profile", L"nobody", kComplete, kClosing, {}, SwitchResult::NoSuchProfile, {}, kOld,
     L"There is no profile \"nobody\". Nothing was changed."},
    {"a trailing dot the list does not show", L"work.", kComplete, kClosing, {}, SwitchResult::NoSuchProfile, {},
     kOld, L"There is no profile \"work.\". Nothing was changed."},
    // Named by another tool, beside a profile of the name Windows would make
    // of it in a plain path, which holds other files.
    {"a listed name with a trailing dot", L"twin.", kComplete, kClosing, {}, SwitchResult::Switched,
     {"close", "start"}, kRestored, L""},
    {"a listed name with a trailing dot lacks a file its twin has", L"gap.", kComplete, kClosing, {},
     SwitchResult::IncompleteProfile, {}, kOld,
     L"The profile \"gap.\" is incomplete: it has no Settings.xml. Nothing was changed."},
    {"a hidden folder", L"hidden", kComplete, kClosing, {}, SwitchResult::NoSuchProfile, {}, kOld,
     L"There is no profile \"hidden\". Nothing was changed."},
    {"a system folder", L"system", kComplete, kClosing, {}, SwitchResult::NoSuchProfile, {}, kOld,
     L"There is no profile \"system\". Nothing was changed."},
    {"a working folder of ours", L"~autobackup-new", kComplete, kClosing, {}, SwitchResult::NoSuchProfile, {},
     kOld, L"There is no profile \"~autobackup-new\". Nothing was changed."},
    {"a file, not a folder", L"plain-file", kComplete, kClosing, {}, SwitchResult::NoSuchProfile, {}, kOld,
     L"There is no profile \"plain-file\". Nothing was changed."},

    {"a file of the scope missing", L"no-settings", kComplete, kClosing, {}, SwitchResult::IncompleteProfile, {},
     kOld, L"The profile \"no-settings\" is incomplete: it has no Settings.xml. Nothing was changed."},
    {"every file missing", L"empty", kComplete, kClosing, {}, SwitchResult::IncompleteProfile, {}, kOld,
     L"The profile \"empty\" is incomplete: it has no DockItems.xml, DockletsData.xml or Settings.xml. Nothing was "
     L"changed."},
    {"two files of the scope missing", L"empty", kItemsOnly, kClosing, {}, SwitchResult::IncompleteProfile, {},
     kOld,
     L"The profile \"empty\" is incomplete: it has no DockItems.xml or DockletsData.xml. Nothing was changed."},

    {"the folder above profiles", L"..", kComplete, kClosing, {}, SwitchResult::NotUnderstood, {}, kOld,
     L"\"..\" is not a profile name: a profile is one folder in \"profiles\". Nothing was changed."},
    {"a folder beside profiles", L"..\\outside", kComplete, kClosing, {}, SwitchResult::NotUnderstood, {}, kOld,
     L"\"..\\outside\" is not a profile name: a profile is one folder in \"profiles\". Nothing was changed."},
    {"a folder inside a profile", L"work/inner", kComplete, kClosing, {}, SwitchResult::NotUnderstood, {}, kOld,
     L"\"work/inner\" is not a profile name: a profile is one folder in \"profiles\". Nothing was changed."},
    {"a full path", L"C:\\x", kComplete, kClosing, {}, SwitchResult::NotUnderstood, {}, kOld,
     L"\"C:\\x\" is not a profile name: a profile is one folder in \"profiles\". Nothing was changed."},
    {"an empty name", L"", kComplete, kClosing, {}, SwitchResult::NotUnderstood, {}, kOld,
     L"\"\" is not a profile name: a profile is one folder in \"profiles\". Nothing was changed."},
    {"options not understood", L"work", kNotUnderstood, kClosing, {}, SwitchResult::NotUnderstood, {}, kOld,
     L"The command was not understood: only /settings or /items may follow the profile's name. Nothing was "
     L"changed."},
};

// Lays out one folder with good, hidden, incomplete and misleading profiles, the same for every
// row. A row only picks a name in it, so a new kind of profile is added in SetUp and then named in
// the table.
class ProfileSwitchTable : public testing::TestWithParam<SwitchCase> {
protected:
    void SetUp() override {
        folder_.WriteLiveFiles("live");
        for (const wchar_t* name : {L"work", L"hidden", L"system", L"~autobackup-new",
                                    L"\u00C6r\u00F8 \u041F\u0440\u043E\u0444", L"no-settings"})
            folder_.WriteProfile(name, "saved");
        ::DeleteFileW(folder_.Dock().SavedFile(L"no-settings", L"Settings.xml").c_str());
        // A folder that exists but holds none of the files. It must be reported as incomplete, not
        // as missing.
        MakeFolder(folder_.Dock().Profile(L"empty"));
        folder_.WriteProfile(L"twin", "other");
        folder_.WriteProfile(L"gap", "other");
        // "twin" and "gap" are complete and tagged "other". If the switch dropped the dot, "twin."
        // would leave the live files tagged "other", and "gap." would pass as complete instead of
        // being refused for its missing Settings.xml.
        for (const wchar_t* name : {L"twin.", L"gap."}) {
            const std::wstring literal = L"\\\\?\\" + folder_.Dock().Profile(name);
            ::CreateDirectoryW(literal.c_str(), nullptr);
            // "gap." gets every file but Settings.xml. The name is compared as a string view
            // because comparing the bare pointers would not compare the letters.
            for (auto file : kProfileFileSet)
                if (name != std::wstring_view(L"gap.") || file != L"Settings.xml")
                    WriteFileBytes(literal + L"\\" + std::wstring(file), FileContent("saved", file));
        }
        ::SetFileAttributesW(folder_.Dock().Profile(L"hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
        ::SetFileAttributesW(folder_.Dock().Profile(L"system").c_str(), FILE_ATTRIBUTE_SYSTEM);
        // It stands in "profiles" under a valid name, so only a check that the entry is a folder
        // can turn it down.
        WriteFileBytes(folder_.Dock().Profile(L"plain-file"), "not a folder");
        // A whole set of files beside "profiles" and the live files above
        // it: what a name that leaves "profiles" would reach.
        MakeFolder(folder_.Path() + L"outside");
        for (auto file : kProfileFileSet)
            WriteFileBytes(folder_.Path() + L"outside\\" + std::wstring(file), FileContent("saved", file));
    }
    // Windows does not delete a read-only file, so the attribute is taken off before folder_ is
    // destroyed. All the files are reset whatever the row set, which does no harm to the others.
    void TearDown() override {
        for (auto file : kProfileFileSet)
            ::SetFileAttributesW(folder_.Dock().LiveFile(file).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // googletest builds a new fixture for each row, so no row sees what another did to the folder.
    TempDockFolder folder_;
};

// Two flags are worked out from the row rather than written in it. For kClosingAndOtherFolder the
// calls are not empty but otherRunning is true, so restored is false: nothing may be kept, and
// ours must run again because it ran before. For kNoDock restored is true: the old live files must
// be kept, and ours must run although it did not before. A row whose restore failed in part counts
// as restored too, since the keeping comes first.
TEST_P(ProfileSwitchTable, ChecksClosesRestoresStartsAndTellsTheOutcome) {
    const SwitchCase& c = GetParam();
    for (const std::wstring& file : c.readOnlyLiveFiles)
        ::SetFileAttributesW(folder_.Dock().LiveFile(file).c_str(), FILE_ATTRIBUTE_READONLY);
    // Both snapshots are taken after the row's attributes are set and before the switch. The one
    // of "profiles" is compared in every row, the one of the whole folder byte for byte only where
    // the switch was refused.
    const Tree profilesBefore = TreeWithBytes(folder_.Dock().Profiles());
    const Tree before = TreeWithBytes(folder_.Path());

    // The fake is given the folder so that it can note the live files' tags at each start, which
    // is how the order of restore and start is checked.
    FakeDock dock(c.docks, &folder_);
    RecordingStatus status;
    const SwitchResult result = SwitchToProfile(folder_.Dock(), c.name, c.scope, dock, status);

    // Compared as numbers, so a failure prints readable values.
    EXPECT_EQ(static_cast<int>(result), static_cast<int>(c.result));
    // Compares the order and the number of calls, so a second close or start fails as well.
    EXPECT_EQ(dock.calls, c.calls);
    EXPECT_EQ(folder_.LiveTags(), c.liveAfter);
    // The dock starts after the restore, never before it.
    for (const FolderAtStart& atStart : dock.atStarts) EXPECT_EQ(atStart.liveTags, c.liveAfter);
    // The switch comes to restoring when it was not refused and no dock
    // still ran after the close.
    const bool restored = !c.calls.empty() && !c.docks.otherRunning && (c.docks.oursCloses || !c.docks.oursRunning);
    // A dock of ours that ran is running again, unless it refused to close;
    // the switch's start failing leaves none but one that refused.
    EXPECT_EQ(dock.OursRunning(), c.docks.startFails ? c.docks.oursRunning && !c.docks.oursCloses
                                                     : c.docks.oursRunning || restored);

    EXPECT_EQ(MessagesOf(status),
              c.message.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.message});

    // Every switch that came to restoring kept the live files as they were
    // first, all three whatever the scope; one that was refused kept nothing.
    EXPECT_EQ(KeptTags(folder_), restored ? kOld : kNone);
    // Only "before-switch" may appear or change. It is taken out of the tree, and every other
    // profile must be the same to the byte.
    EXPECT_EQ(WithoutKept(TreeWithBytes(folder_.Dock().Profiles())), profilesBefore) << "a profile changed";
    // Here "before-switch" is not taken out: a refused switch must not even have created it.
    if (c.calls.empty()) {
        EXPECT_EQ(TreeWithBytes(folder_.Path()), before) << "a refused switch changed something";
    }
    // Only the number of entries is compared, because a restore rightly changes the live files'
    // bytes. This works because no row starts with a live file missing; a restore that created one
    // would raise the count.
    EXPECT_EQ(WithoutKept(TreeWithBytes(folder_.Path())).size(), before.size())
        << "a temporary copy or a working folder stayed behind";
}

// googletest needs the names of the rows to be distinct within the suite, so no two rows may share
// a description.
INSTANTIATE_TEST_SUITE_P(Table, ProfileSwitchTable, testing::ValuesIn(kCases), NamedByWhat());

// What the switch keeps in "before-switch", on scenes the table above does
// not lay out. Every scene starts from the live files "live", the profile
// "work" saved as "saved", and an earlier "before-switch" with a note of the
// user's beside the dock's files.
struct KeepCase {
    // Every scene here gets as far as closing the dock, so a row has no dock flags and no calls of
    // its own.
    const char* what;
    // Runs after SetUp and before the switch. It is a plain function pointer, so its lambda cannot
    // capture anything and must work through the folder it is given.
    void (*scene)(TempDockFolder&);
    std::wstring name;
    std::optional<RestoreScope> scope;
    SwitchResult result;
    // kEarlier here means the switch left the profile from before alone. An empty tag is a file
    // the kept profile does not have.
    Tags keptAfter;
    Tags liveAfter;
    std::wstring message;  // the one message box; empty: none
};

const Tags kEarlier{"earlier", "earlier", "earlier"};
// Compared exactly, to show that making a new "before-switch" does not drop files that are not the
// dock's.
const std::string kNote = "the user's own note";

// Gives one live file the content that belongs to the tag, so a scene can make single files equal
// to those of "work", which are tagged "saved".
void WriteLive(const TempDockFolder& folder, std::wstring_view file, const std::string& tag) {
    WriteFileBytes(folder.Dock().LiveFile(file), FileContent(tag, file));
}
// The path has no separator at its end; callers add one before a file name and use it bare to move
// the folder or change its attributes.
std::wstring KeepFolder(const TempDockFolder& folder, std::wstring_view name) {
    return folder.Dock().Profile(name);
}

// The live files are kept if one that the restore would overwrite differs from the profile's, and
// then all that exist are kept. With settings only and the live tags live, live, saved, the
// settings match and "before-switch" stays "earlier". With saved, saved, live they differ, so all
// three are kept with those tags. Restoring "before-switch" itself keeps nothing, because keeping
// first would replace the very files about to be restored.
const KeepCase kKeepCases[] = {
    {"changed live files are kept", [](TempDockFolder&) {}, L"work", kComplete, SwitchResult::Switched, kOld,
     kRestored, L""},
    {"live files that hold the profile already: nothing kept",
     [](TempDockFolder& f) {
         for (auto file : kProfileFileSet) WriteLive(f, file, "saved");
     },
     L"work", kComplete, SwitchResult::Switched, kEarlier, kRestored, L""},
    // Only what the restore overwrites is compared: the items outside the
    // scope stay as they are, so nothing is lost.
    {"settings only, the live settings hold the profile's already",
     [](TempDockFolder& f) { WriteLive(f, L"Settings.xml", "saved"); }, L"work", kSettingsOnly,
     SwitchResult::Switched, kEarlier, Tags({"live", "live", "saved"}), L""},
    {"settings only, other settings: all three live files kept",
     [](TempDockFolder& f) {
         // The items and docklets are made equal to the profile's, so only Settings.xml differs.
         // That all three tags turn up in the kept profile shows that the scope limits the
         // comparison, not the keeping.
         WriteLive(f, L"DockItems.xml", "saved");
         WriteLive(f, L"DockletsData.xml", "saved");
     },
     L"work", kSettingsOnly, SwitchResult::Switched, Tags({"saved", "saved", "live"}), kRestored, L""},
    {"switching back to before-switch keeps nothing", [](TempDockFolder&) {}, L"before-switch", kComplete,
     SwitchResult::Switched, kEarlier, kEarlier, L""},
    {"the same name in another case keeps nothing either", [](TempDockFolder&) {}, L"Before-Switch", kComplete,
     SwitchResult::Switched, kEarlier, kEarlier, L""},
    {"a live file missing is left out of the kept profile",
     [](TempDockFolder& f) { ::DeleteFileW(f.Dock().LiveFile(L"DockletsData.xml").c_str()); }, L"work",
     kComplete, SwitchResult::Switched, Tags({"live", "", "live"}), kRestored, L""},
    {"no live file at all: nothing to keep",
     [](TempDockFolder& f) {
         // The live files differ from the profile's by being absent, but an empty profile must not
         // take the place of the earlier one.
         for (auto file : kProfileFileSet) ::DeleteFileW(f.Dock().LiveFile(file).c_str());
     },
     L"work", kComplete, SwitchResult::Switched, kEarlier, kRestored, L""},
    // A file where the keep's working folder would go: nothing can be
    // written there, as on a full disk.
    {"the kept files cannot be written: nothing restored",
     [](TempDockFolder& f) { WriteFileBytes(KeepFolder(f, kKeepStagingFolderName), "in the way"); }, L"work",
     kComplete, SwitchResult::NotKept, kEarlier, kOld,
     L"The profile \"work\" was not restored, because Tessarine's current files could not be kept in the profile "
     L"\"before-switch\" first:\nBackup of DockItems.xml failed!\nBackup of DockletsData.xml failed!\nBackup of "
     L"Settings.xml failed!\nNothing was restored, and Tessarine has been started."},
    // Cut off between the keep's two renames: the earlier "before-switch"
    // lies hidden under the trash name and the new one half made.
    {"a keep cut off before the new one was named: switching back finds the earlier",
     [](TempDockFolder& f) {
         ::MoveFileW(KeepFolder(f, kBeforeSwitchName).c_str(), KeepFolder(f, kKeepTrashFolderName).c_str());
         ::SetFileAttributesW(KeepFolder(f, kKeepTrashFolderName).c_str(), FILE_ATTRIBUTE_HIDDEN);
         // The half-made folder holds a single file with content of its own. If it were taken for
         // the kept profile, neither the tags nor the note would match "earlier".
         MakeFolder(KeepFolder(f, kKeepStagingFolderName));
         WriteFileBytes(KeepFolder(f, kKeepStagingFolderName) + L"\\DockItems.xml", "half");
     },
     L"before-switch", kComplete, SwitchResult::Switched, kEarlier, kEarlier, L""},
    {"a keep cut off after the new one was named: the earlier goes",
     [](TempDockFolder& f) {
         ::MoveFileW(KeepFolder(f, kBeforeSwitchName).c_str(), KeepFolder(f, kKeepTrashFolderName).c_str());
         ::SetFileAttributesW(KeepFolder(f, kKeepTrashFolderName).c_str(), FILE_ATTRIBUTE_HIDDEN);
         // Now both exist: the finished new profile under its name and the earlier one hidden. The
         // named one wins, and the hidden one must be gone afterwards.
         f.WriteProfile(std::wstring(kBeforeSwitchName), "kept");
         // The note is checked in every row, and the scene has just moved the one from SetUp away
         // with the earlier profile.
         WriteFileBytes(KeepFolder(f, kBeforeSwitchName) + L"\\note.txt", kNote);
     },
     L"before-switch", kComplete, SwitchResult::Switched, Tags({"kept", "kept", "kept"}),
     Tags({"kept", "kept", "kept"}), L""},
};

// Starts with an earlier "before-switch" in place, unlike the table above, where there is none.
// That makes it visible whether a switch replaced it, left it or recovered it.
class KeepBeforeSwitchTable : public testing::TestWithParam<KeepCase> {
protected:
    void SetUp() override {
        folder_.WriteLiveFiles("live");
        folder_.WriteProfile(L"work", "saved");
        folder_.WriteProfile(std::wstring(kBeforeSwitchName), "earlier");
        WriteFileBytes(KeepFolder(folder_, kBeforeSwitchName) + L"\\note.txt", kNote);
    }
    TempDockFolder folder_;
};

TEST_P(KeepBeforeSwitchTable, KeepsWhatTheSwitchWouldLose) {
    const KeepCase& c = GetParam();
    // The scene comes before the dock and the switch, so the switch meets it as something left
    // from an earlier run.
    c.scene(folder_);

    // The dock closes and starts without trouble in every row, so a difference in the outcome
    // comes from the files alone.
    FakeDock dock(kClosing, &folder_);
    RecordingStatus status;
    const SwitchResult result = SwitchToProfile(folder_.Dock(), c.name, c.scope, dock, status);

    EXPECT_EQ(static_cast<int>(result), static_cast<int>(c.result));
    // This holds for NotKept too: the keeping is tried after the dock has closed, so its failure
    // must still bring the dock back.
    EXPECT_EQ(dock.calls, (std::vector<std::string>{"close", "start"})) << "the dock is always started again";
    EXPECT_EQ(KeptTags(folder_), c.keptAfter);
    // For NotKept these are the old tags: without a kept copy not one live file may be
    // overwritten.
    EXPECT_EQ(folder_.LiveTags(), c.liveAfter);
    EXPECT_EQ(MessagesOf(status),
              c.message.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.message});
    // The user's own file goes along into each new "before-switch".
    EXPECT_EQ(ReadFileBytes(KeepFolder(folder_, kBeforeSwitchName) + L"\\note.txt"), kNote);
    // A profile recovered from its hidden folder must be made visible again. The check also fails
    // if the folder is missing, since GetFileAttributesW then returns a value with all bits set.
    EXPECT_EQ(::GetFileAttributesW(KeepFolder(folder_, kBeforeSwitchName).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u)
        << "the kept profile is hidden from the list";
    // Nothing of the keep's stays: no working folder, no temporary copy.
    for (const std::wstring& entry : TreeListing(folder_.Path())) {
        // Searched for anywhere in the entry, so a file left inside such a folder is found as well
        // as the folder.
        EXPECT_EQ(entry.find(L"~before-switch-old"), std::wstring::npos) << Utf8FromWide(entry);
        EXPECT_EQ(entry.find(L".partial"), std::wstring::npos) << Utf8FromWide(entry);
        // In the NotKept row the scene itself put a file under this name to block the keeping, and
        // it may still be there.
        if (c.result != SwitchResult::NotKept) {
            EXPECT_EQ(entry.find(L"~before-switch-new"), std::wstring::npos) << Utf8FromWide(entry);
        }
    }
}

// The scenes run when their test does, not when the table is registered, so each works on the
// folder of its own row.
INSTANTIATE_TEST_SUITE_P(Table, KeepBeforeSwitchTable, testing::ValuesIn(kKeepCases), NamedByWhat());
}  // namespace
