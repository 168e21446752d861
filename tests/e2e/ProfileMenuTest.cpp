// A profile's menu in the real program under Wine: opened by the mouse and
// by the keyboard, the desktop shortcut it makes (read back through the
// shell and then run), and renaming a profile. The desktop and the Startup
// folders of the test prefix lie in the test's own folder meanwhile.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "archive/ZipReader.h"
#include "common/ShellLink.h"
#include "common/Text.h"
#include "support/CaseNames.h"
#include "support/DockStarts.h"
#include "support/ManagerDriver.h"
#include "support/NewProcesses.h"
#include "support/ProgramWithShellPlaces.h"
#include "support/ShellPlaces.h"
#include "support/VirtualStoreScene.h"
#include "ui/TessarineProfileManager.h"
#include "ui/formDesktopShortcut.h"
#include "ui/formEnterName.h"

namespace {
using namespace std::chrono_literals;
using Lines = std::vector<std::wstring>;
using Tags = std::vector<std::string>;
using Id = TformManager::ControlId;

// Gives each test a folder of its own with live files, five profiles and a running program.
// TearDown ends the program while the folder it was built on still exists.
class ProfileMenuTest : public testing::Test {
protected:
    void SetUp() override {
        folder_.WriteLiveFiles("live");
        // Each profile's files are tagged with its own name and the live ones with "live", so a
        // test can tell by the tags whose content ended up where after a restore, a rename or an
        // automatic run.
        for (const wchar_t* name : {L"alpha", L"work", L"autobackup-1", L"autobackup-2", L"before-switch"})
            folder_.WriteProfile(name, Utf8FromWide(name));
        folder_.CopyProgram(L"TessarineProfileManager.exe");
        folder_.CopyProgram(L"Tessarine.exe");
        // Comes last, when the profiles and both programs are in place, because the tests expect
        // all five profiles in the list from the start.
        program_ = std::make_unique<ProgramWithShellPlaces>(folder_);
    }
    void TearDown() override { program_.reset(); }

    ManagerDriver& Driver() { return program_->Driver(); }
    HWND List() { return Driver().MainControl(Id::idListBox1); }
    std::wstring ProgramPath() const { return folder_.Path() + L"TessarineProfileManager.exe"; }
    std::wstring Desktop() const { return program_->Shell().Desktop(); }

    // Members go in reverse order: program_, folder_, then started_. Keep program_ below folder_,
    // which it is built on.
    NewProcessesEnder started_{{L"Tessarine.exe"}};
    TempDockFolder folder_;
    std::unique_ptr<ProgramWithShellPlaces> program_;
};

TEST_F(ProfileMenuTest, ARightClickSelectsTheProfileAndOpensItsMenuButNotOnEmptySpace) {
    HWND menu = Driver().OpenProfileMenu(L"work");
    ASSERT_NE(menu, nullptr) << "no menu";
    // Nothing was selected by the test before, so the selection can only come from the right click
    // itself.
    EXPECT_EQ(ManagerDriver::SelectedIndex(List()), ManagerDriver::IndexOf(List(), L"work"));
    ManagerDriver::PressKey(menu, VK_ESCAPE);
    ASSERT_TRUE(Driver().WaitForNoMenu());

    // Below the last profile: no menu, and the selection stays.
    RECT client;
    ::GetClientRect(List(), &client);
    // Three pixels above the bottom edge of the list. The five profiles must leave that spot free:
    // with enough more in SetUp a row would lie there and a menu would rightly open.
    ManagerDriver::RightClick(List(), {5, client.bottom - 3});
    // Lets the program handle the click first. Without this, "no menu" would also hold when the
    // click had not arrived yet.
    ASSERT_TRUE(Driver().WaitForPostedMessages());
    EXPECT_TRUE(Driver().WaitForNoMenu());
    EXPECT_EQ(ManagerDriver::SelectedIndex(List()), ManagerDriver::IndexOf(List(), L"work"));

    // "Delete" does what the delete button does.
    const size_t before = Driver().StatusLines().size();
    // The menu item is chosen by its access key, D. "alpha" is not the selected profile here, so
    // the right click has to move the selection from "work" for the right one to be deleted.
    ManagerDriver::ChooseMenuItem(Driver().OpenProfileMenu(L"alpha"), L'd');
    // Deleting writes two lines, so the wait is for more than before + 1: with 3 lines before, it
    // ends at 5. Waiting beyond before alone could end between the two lines.
    ASSERT_TRUE(Driver().WaitForStatusLinesBeyond(before + 1));
    EXPECT_EQ(Driver().StatusLinesSince(before), (Lines{L"* 1 profile deleted", L"* 4 Backups loaded."}));
    EXPECT_FALSE(FolderExists(folder_.Path() + L"profiles\\alpha"));
}

TEST_F(ProfileMenuTest, TheKeysOpenTheMenuOfTheSelectedProfileOnTheList) {
    // Nothing selected: no menu. Tab leads from the backup button, which
    // has the focus, to the list.
    ASSERT_TRUE(Driver().WaitForFocus(Driver().MainControl(Id::idBtBackup)));
    ManagerDriver::PressKey(Driver().MainControl(Id::idBtBackup), VK_TAB);
    ASSERT_TRUE(Driver().WaitForFocus(List()));
    ManagerDriver::PressKey(List(), VK_APPS);
    ASSERT_TRUE(Driver().WaitForPostedMessages());
    EXPECT_TRUE(Driver().WaitForNoMenu());

    ManagerDriver::LeftClick(List(), ManagerDriver::PointOnItem(List(), L"work"));
    // The key opens the menu of the selected profile, so it may be pressed only once the click has
    // taken effect. Pressed earlier, it would meet the case above, where nothing is selected and
    // no menu opens.
    ASSERT_TRUE(WaitUntil([&] { return ManagerDriver::SelectedIndex(List()) == ManagerDriver::IndexOf(List(), L"work"); }));
    // The context-menu key, then Shift+F10; each menu goes with Escape, and
    // the key's release opens no second one.
    ManagerDriver::PressKey(List(), VK_APPS);
    HWND menu = Driver().WaitForMenu();
    ASSERT_NE(menu, nullptr) << "the context-menu key opened no menu";
    ManagerDriver::PressKey(menu, VK_ESCAPE);
    ASSERT_TRUE(Driver().WaitForNoMenu());
    // The release of the key may still be queued when the menu closes. The second look for a menu
    // counts only after the queue has been worked off.
    ASSERT_TRUE(Driver().WaitForPostedMessages());
    EXPECT_TRUE(Driver().WaitForNoMenu());

    // StrikeKeys names no window, so the keys go where the focus is. It must be back on the list
    // after the menu closed.
    ASSERT_TRUE(Driver().WaitForFocus(List()));
    // Each pair is a key and whether it goes up: Shift down, F10 down, F10 up, Shift up. The
    // modifier has to enclose the key.
    ManagerDriver::StrikeKeys({{VK_SHIFT, false}, {VK_F10, false}, {VK_F10, true}, {VK_SHIFT, true}});
    menu = Driver().WaitForMenu();
    ASSERT_NE(menu, nullptr) << "Shift+F10 opened no menu";
    // Its items by their access keys: "Rename..." opens the name dialog.
    ManagerDriver::ChooseMenuItem(menu, L'r');
    HWND dialog = Driver().WaitForVisible(L"TForm1");
    ASSERT_NE(dialog, nullptr);
    // The name offered shows that the menu belonged to the selected profile.
    EXPECT_EQ(WindowText(::GetDlgItem(dialog, TForm1::idEdit1)), L"work");
    ManagerDriver::CloseBox(dialog);
    ASSERT_TRUE(Driver().WaitForHidden(dialog));
}

// ---- The desktop shortcut.

constexpr BYTE kCtrlAlt = HOTKEYF_CONTROL | HOTKEYF_ALT;

// "Export to file..." asks where through the system's Save dialog, which
// offers the profile's name, and writes the archive there.
TEST_F(ProfileMenuTest, ExportAsksWhereAndWritesTheArchive) {
    ManagerDriver::ChooseMenuItem(Driver().OpenProfileMenu(L"work"), L'e');
    // #32770 is the window class of the system's own dialogs, the Save dialog among them.
    HWND dialog = Driver().WaitForVisible(L"#32770");
    ASSERT_NE(dialog, nullptr) << "no Save dialog";
    // The Save dialog opens with the focus in its file name field, so the field is found by the
    // focus and not by a control id.
    HWND name = Driver().FocusedWindow();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(WindowText(name), L"work.zip");
    // Differs from the offered name and has a space in it, so the archive is found there only if
    // the path from the dialog is used whole.
    const std::wstring archive = folder_.Path() + L"work laptop.zip";
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(archive.c_str()));
    const size_t before = Driver().StatusLines().size();
    ManagerDriver::Click(::GetDlgItem(dialog, IDOK));
    ASSERT_TRUE(Driver().WaitForStatusLinesBeyond(before));
    EXPECT_EQ(Driver().StatusLinesSince(before), (Lines{L"* Profile \"work\" exported to \"" + archive + L"\"."}));

    const ZipReader reader(archive);
    EXPECT_EQ(reader.Fault(), ZipFault::None);
    std::vector<std::wstring> names;
    for (const ZipEntry& entry : reader.Entries()) names.push_back(entry.name);
    // Compared unsorted, so the order in the archive is checked too: the manifest first, then the
    // three files under profile/ with forward slashes.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"manifest.txt", L"profile/DockItems.xml", L"profile/DockletsData.xml",
                                                L"profile/Settings.xml"}));
}

struct ShortcutCase {
    const char* what;
    // Added to idRadio0 to get the button's id, so it runs from 0 to 2.
    int radioIndex;
    const wchar_t* arguments;
    // The tags of the live files once the shortcut has run. The last is that of Settings.xml: with
    // "settings only" it alone turns from "live" to "work".
    Tags liveAfter;
    UINT held;  // the modifier held while the key is typed; 0 for none
    // A virtual-key code; for letters that is the capital's character code, hence 'K' and not 'k'.
    UINT key;
    // The key in the low byte and the HOTKEYF_ flags in the high one, as HKM_GETHOTKEY returns
    // them. For 'J' (0x4A) with Ctrl (2) and Alt (4) that is 0x064A.
    WORD saved;  // the key field shows it, and the shortcut has it
};

// Windows takes a shortcut's key from every program: a bare key, Ctrl+C and
// a key with Shift become Ctrl+Alt and the key.
const ShortcutCase kShortcutCases[] = {
    {"settings only", 0, L"/restore \"work\" /settings", {"live", "live", "work"}, 0, 'K', MAKEWORD('K', kCtrlAlt)},
    {"items and docklets only", 1, L"/restore \"work\" /items", {"work", "work", "live"}, VK_CONTROL, 'C',
     MAKEWORD('C', kCtrlAlt)},
    {"complete profile", 2, L"/restore \"work\"", {"work", "work", "work"}, VK_SHIFT, 'J', MAKEWORD('J', kCtrlAlt)},
};

// Joins the fixture with the case, so that each case starts from a fresh folder and a fresh
// program, with no shortcut or restored files left by the one before.
class DesktopShortcutTest : public ProfileMenuTest, public testing::WithParamInterface<ShortcutCase> {};

// Follows a shortcut the whole way: the dialog's first state, the option and key chosen, the file
// read back from the desktop, and at last its target run with its arguments to see which live
// files change.
TEST_P(DesktopShortcutTest, IsMadeForTheChosenOptionAndSwitchesWhenRun) {
    const ShortcutCase& c = GetParam();
    HWND dialog = Driver().OpenShortcutDialog(L"work");
    ASSERT_NE(dialog, nullptr) << "the dialog did not open";
    auto item = [&](int id) { return ::GetDlgItem(dialog, id); };
    EXPECT_EQ(WindowText(dialog), L"Desktop shortcut");
    EXPECT_EQ(WindowText(item(TformDesktopShortcut::idLabelProfile)), L"work");
    EXPECT_EQ(WindowText(item(TformDesktopShortcut::idEdit1)), L"Tessarine - work");
    // The complete profile is the option set at first, so the cases 0 and 1 pass only if the click
    // below moves the choice.
    EXPECT_EQ(::SendMessageW(item(TformDesktopShortcut::idRadio2), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessageW(item(TformDesktopShortcut::idHotKey1), HKM_GETHOTKEY, 0, 0), 0);
    // The dialog's options must read as the main window's do. The loop relies on the three ids
    // following one another in both windows.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(WindowText(item(TformDesktopShortcut::idRadio0 + index)),
                  WindowText(Driver().MainControl(Id::idRadio0 + index)));

    ManagerDriver::ClickAndWait(item(TformDesktopShortcut::idRadio0 + c.radioIndex));
    HWND key = item(TformDesktopShortcut::idHotKey1);
    // The click gives the field the focus, which StrikeKeys needs since it is told no window.
    ManagerDriver::LeftClick(key, {5, 5});
    ASSERT_TRUE(Driver().WaitForFocus(key));
    // PressKey takes one key alone, so a key with a modifier goes through StrikeKeys: modifier
    // down, key down, key up, modifier up.
    if (c.held)
        ManagerDriver::StrikeKeys({{c.held, false}, {c.key, false}, {c.key, true}, {c.held, true}});
    else
        ManagerDriver::PressKey(key, c.key);
    WORD shown = 0;
    // The value is stored inside the condition, so the failure message shows the last one read.
    // Typing Shift+J, for example, has to end as 0x064A, without the Shift.
    EXPECT_TRUE(WaitUntil([&] { return (shown = LOWORD(::SendMessageW(key, HKM_GETHOTKEY, 0, 0))) == c.saved; }))
        << "the key field shows " << std::hex << shown;
    // Enter is Create, also in the key field.
    const size_t before = Driver().StatusLines().size();
    ManagerDriver::PressKey(key, VK_RETURN);
    ASSERT_TRUE(Driver().WaitForHidden(dialog));
    EXPECT_EQ(program_->LineAfter(before), L"* Desktop shortcut \"Tessarine - work\" made.");

    const std::optional<Shortcut> shortcut = ReadShortcut(Desktop() + L"\\Tessarine - work.lnk");
    ASSERT_TRUE(shortcut.has_value()) << "no shortcut on the desktop";
    EXPECT_EQ(shortcut->target, ProgramPath());
    EXPECT_EQ(shortcut->arguments, c.arguments);
    EXPECT_TRUE(SameFolder(shortcut->workingFolder, folder_.Path())) << Utf8FromWide(shortcut->workingFolder);
    EXPECT_EQ(shortcut->iconPath, ProgramPath());
    // The same word as the key field showed, so the key was not changed on its way into the file.
    EXPECT_EQ(shortcut->hotKey, c.saved);
    EXPECT_EQ(shortcut->description, L"Switches Tessarine to the profile \"work\"");

    // Run as the shell runs it: the program in the shortcut's folder with
    // its arguments.
    ChildProcess run(shortcut->target, shortcut->arguments, shortcut->workingFolder, false);
    // An exit code of 0 within the 30 seconds; a run that does not end in time fails here too.
    EXPECT_EQ(run.WaitForExit(30s), std::optional<DWORD>(0));
    // The profile's tag is "work", so the tags still "live" are the parts the option left alone.
    EXPECT_EQ(folder_.LiveTags(), c.liveAfter);
    // Exactly one start is expected. It is polled because the dock may record it after the program
    // that started it has ended.
    EXPECT_TRUE(WaitUntil([&] { return DockStarts(folder_.Path()).size() == 1; })) << "the dock was not started";
}

// NamedByWhat supplies the names of the cases. Googletest demands that they differ within a suite,
// so a new case needs a text of its own.
INSTANTIATE_TEST_SUITE_P(EachOption, DesktopShortcutTest, testing::ValuesIn(kShortcutCases), NamedByWhat());

TEST_F(ProfileMenuTest, ReplacingAShortcutAsksAndEscapeOrCancelMakesNone) {
    auto openDialog = [&] { return Driver().OpenShortcutDialog(L"work"); };
    const std::wstring file = Desktop() + L"\\Tessarine - work.lnk";

    // Escape, and the Cancel button, close the dialog and make nothing.
    HWND dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    ManagerDriver::PressKey(::GetDlgItem(dialog, TformDesktopShortcut::idEdit1), VK_ESCAPE);
    ASSERT_TRUE(Driver().WaitForHidden(dialog));
    ManagerDriver::Click(::GetDlgItem(openDialog(), TformDesktopShortcut::idButtonCancel));
    ASSERT_TRUE(Driver().WaitForHidden(dialog));
    EXPECT_FALSE(FileExists(file));

    // A shortcut of the name is there: it is replaced only on Yes.
    WriteShortcut(Shortcut{L"C:\\windows\\notepad.exe", L"", L"", L"", 0, 0, L"the user's"}, file);
    // No has to come first: it leaves the user's shortcut in place, so the second round meets the
    // same question. After Yes the file would be the program's own.
    for (const int answer : {IDNO, IDYES}) {
        dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        const size_t before = Driver().StatusLines().size();
        ManagerDriver::Click(::GetDlgItem(dialog, TformDesktopShortcut::idButtonCreate));
        HWND box = nullptr;
        // The box is a window of its own, not a child of the dialog, and is therefore looked for
        // by the program's process id.
        ASSERT_TRUE(WaitUntil([&] { return (box = FindMessageBox(Driver().Process().Id())) != nullptr; }));
        EXPECT_EQ(MessageBoxText(box), L"There is a shortcut \"Tessarine - work\" on the desktop already. Replace it?");
        EXPECT_EQ(WindowText(box), L"Tessarineprofilemanager");
        ::PostMessageW(::GetDlgItem(box, answer), BM_CLICK, 0, 0);
        ASSERT_TRUE(WaitUntil([&] { return FindMessageBox(Driver().Process().Id()) == nullptr; }));
        // On No nothing is written that could be waited for. The count of status lines says
        // something only when the program has dealt with the answer.
        ASSERT_TRUE(Driver().WaitForPostedMessages());
        if (answer == IDNO) {
            EXPECT_EQ(Driver().StatusLines().size(), before);
            EXPECT_EQ(ReadShortcut(file)->description, L"the user's");
        } else {
            EXPECT_EQ(program_->LineAfter(before), L"* Desktop shortcut \"Tessarine - work\" made.");
            // Nothing was chosen in the dialog, so the shortcut is for the complete profile, which
            // has neither /settings nor /items.
            EXPECT_EQ(ReadShortcut(file)->arguments, L"/restore \"work\"");
        }
    }
}

// ---- Rename.

struct RenameCase {
    const char* what;
    const wchar_t* from;
    const wchar_t* to;
    const wchar_t* line;  // the new status line; empty: none
    // Written in the order of the character codes, since it is compared with a sorted list: "Work"
    // stands before "alpha" because W (0x57) is below a (0x61).
    Lines listedAfter;
    bool goneMeanwhile = false;  // removed by hand while the dialog is up
};

// Every case begins with the five profiles of SetUp. A refused rename must therefore list those
// five unchanged, and a successful one the same five with one name replaced.
const RenameCase kRenameCases[] = {
    {"an ordinary profile", L"alpha", L"beta",
     L"* Profile \"alpha\" renamed to \"beta\". Shortcuts elsewhere and scheduled tasks still name \"alpha\".",
     {L"autobackup-1", L"autobackup-2", L"before-switch", L"beta", L"work"}},
    {"what a switch kept", L"before-switch", L"yesterday",
     L"* Profile \"before-switch\" renamed to \"yesterday\". Shortcuts elsewhere and scheduled tasks still name "
     L"\"before-switch\".",
     {L"alpha", L"autobackup-1", L"autobackup-2", L"work", L"yesterday"}},
    {"a change of case only", L"work", L"Work",
     L"* Profile \"work\" renamed to \"Work\". Shortcuts elsewhere and scheduled tasks still name \"work\".",
     {L"Work", L"alpha", L"autobackup-1", L"autobackup-2", L"before-switch"}},
    {"to a name that is taken", L"work", L"alpha", L"* A profile \"alpha\" exists already! Nothing renamed.",
     {L"alpha", L"autobackup-1", L"autobackup-2", L"before-switch", L"work"}},
    {"to a name of the program's own", L"work", L"autobackup-3",
     L"* autobackup-1 to autobackup-3 and before-switch are the program's own names! Nothing renamed.",
     {L"alpha", L"autobackup-1", L"autobackup-2", L"before-switch", L"work"}},
    {"to an invalid name", L"work", L"con", L"* Invalid profile name! Nothing renamed.",
     {L"alpha", L"autobackup-1", L"autobackup-2", L"before-switch", L"work"}},
    {"unchanged", L"work", L"work", L"", {L"alpha", L"autobackup-1", L"autobackup-2", L"before-switch", L"work"}},
    // The list is read again after a rename that failed.
    {"a profile removed meanwhile", L"alpha", L"beta", L"* Could not rename profile!",
     {L"autobackup-1", L"autobackup-2", L"before-switch", L"work"}, true},
};

class RenameTest : public ProfileMenuTest, public testing::WithParamInterface<RenameCase> {};

// Leaves a name in the backup's dialog, opens the same dialog for a rename and confirms it. Then
// it compares the status line, the list, the folders on disk and the name the dialog offers with
// the case.
TEST_P(RenameTest, RenamesTheProfileOrSaysWhyNot) {
    const RenameCase& c = GetParam();
    // A name typed for a backup that was not made: the backup's dialog
    // offers it again after the rename.
    ManagerDriver::Click(Driver().MainControl(Id::idBtBackup));
    HWND dialog = Driver().WaitForVisible(L"TForm1");
    ASSERT_NE(dialog, nullptr);
    ManagerDriver::Type(::GetDlgItem(dialog, TForm1::idEdit1), L"offered");
    ASSERT_TRUE(WaitUntil([&] { return WindowText(::GetDlgItem(dialog, TForm1::idEdit1)) == L"offered"; }));
    // Counted before the dialog closes, because closing it writes a line of its own.
    const size_t lines = Driver().StatusLines().size();
    ManagerDriver::CloseBox(dialog);
    ASSERT_TRUE(Driver().WaitForHidden(dialog));
    // That line has to be there before the rename begins, or it would be counted as the rename's.
    ASSERT_TRUE(Driver().WaitForStatusLinesBeyond(lines));

    // F2 on the list, as the menu's "Rename..." does.
    ManagerDriver::LeftClick(List(), ManagerDriver::PointOnItem(List(), c.from));
    ASSERT_TRUE(Driver().WaitForFocus(List()));
    ManagerDriver::PressKey(List(), VK_F2);
    // Backup and rename share one window, so the same handle must appear again. This is why a name
    // typed for the one could get lost through the other.
    ASSERT_EQ(Driver().WaitForVisible(L"TForm1"), dialog);
    HWND edit = ::GetDlgItem(dialog, TForm1::idEdit1);
    EXPECT_EQ(WindowText(edit), c.from);
    // Typed over the name (the field's keys pass the letters of all these).
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    ManagerDriver::Type(edit, c.to);
    // The typed characters arrive one after another. A click before the last of them would rename
    // to a part of the name.
    ASSERT_TRUE(WaitUntil([&] { return WindowText(edit) == c.to; }));
    // All the lines and not just their number, so that the unchanged case can show that nothing
    // was added or altered.
    const Lines before = Driver().StatusLines();
    // Done with the dialog already open, so the program still lists the profile and finds it gone
    // only when it tries to rename.
    if (c.goneMeanwhile) RemoveTree(folder_.Path() + L"profiles\\" + c.from);
    ManagerDriver::Click(::GetDlgItem(dialog, TForm1::idButton1));
    ASSERT_TRUE(Driver().WaitForHidden(dialog));

    // Tests the first character: an empty text means that no line is expected.
    if (*c.line) {
        EXPECT_EQ(program_->LineAfter(before.size()), c.line);
        // One line and no more. A rename reads the list again without the "Backups loaded" line
        // that deleting writes.
        EXPECT_EQ(Driver().StatusLines().size(), before.size() + 1);
    } else {
        // With no line to wait for, the queue is worked off first; otherwise the comparison could
        // pass before the program had done anything.
        ASSERT_TRUE(Driver().WaitForPostedMessages());
        EXPECT_EQ(Driver().StatusLines(), before);
    }
    EXPECT_EQ(Sorted(ManagerDriver::ListItems(List())), c.listedAfter);
    Lines onDisk;
    // Keeps the folders directly under profiles. Folders end in a backslash: in "work\" the first
    // one is at 4, which is size 5 less 1, so "work" is kept. In "work\Settings.xml" it is also at
    // 4, but the last index is 16, so the entry is passed over.
    for (const std::wstring& entry : TreeListing(folder_.Path() + L"profiles"))
        if (entry.find(L'\\') == entry.size() - 1) onDisk.push_back(entry.substr(0, entry.size() - 1));
    // The list and the disk are held against the same names, so a list that only looks renamed
    // fails here.
    EXPECT_EQ(Sorted(onDisk), c.listedAfter);
    // The field of the hidden dialog holds the backup's name again, neither the old nor the new
    // name of the profile.
    EXPECT_EQ(WindowText(edit), L"offered");
}

INSTANTIATE_TEST_SUITE_P(Cases, RenameTest, testing::ValuesIn(kRenameCases), NamedByWhat());

// Shows that a generation under a new name drops out of the automatic rotation, and that a
// shortcut on the desktop is moved along with its profile.
TEST_F(ProfileMenuTest, ARenamedGenerationIsKeptAndTheDesktopShortcutFollows) {
    // A shortcut for autobackup-2 that the program made.
    HWND shortcutDialog = Driver().OpenShortcutDialog(L"autobackup-2");
    ASSERT_NE(shortcutDialog, nullptr);
    // Enter in the name field creates the shortcut with the dialog's own name for it, "Tessarine -
    // " and the profile.
    ManagerDriver::PressKey(::GetDlgItem(shortcutDialog, TformDesktopShortcut::idEdit1), VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return FileExists(Desktop() + L"\\Tessarine - autobackup-2.lnk"); }));

    ManagerDriver::ChooseMenuItem(Driver().OpenProfileMenu(L"autobackup-2"), L'r');
    HWND dialog = Driver().WaitForVisible(L"TForm1");
    ASSERT_NE(dialog, nullptr);
    HWND edit = ::GetDlgItem(dialog, TForm1::idEdit1);
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"keeper"));
    const size_t before = Driver().StatusLines().size();
    ManagerDriver::Click(::GetDlgItem(dialog, TForm1::idButton1));
    // Has a sentence more than the lines in kRenameCases, because here a shortcut to the profile
    // lies on the desktop.
    EXPECT_EQ(program_->LineAfter(before),
              L"* Profile \"autobackup-2\" renamed to \"keeper\". The desktop shortcut to it follows. Shortcuts "
              L"elsewhere and scheduled tasks still name \"autobackup-2\".");
    // The list shows the new name, selected.
    EXPECT_EQ(ManagerDriver::SelectedIndex(List()), ManagerDriver::IndexOf(List(), L"keeper"));
    // The whole desktop is compared, so the old file must be gone and not merely joined by a new
    // one.
    EXPECT_EQ(TreeListing(Desktop()), Lines{L"Tessarine - keeper.lnk"});
    EXPECT_EQ(ReadShortcut(Desktop() + L"\\Tessarine - keeper.lnk")->arguments, L"/restore \"keeper\"");

    // The next automatic run moves its generations on and leaves it alone.
    ChildProcess run(ProgramPath(), L"/auto", folder_.Path(), false);
    EXPECT_EQ(run.WaitForExit(30s), std::optional<DWORD>(0));
    // The tags tell where each folder came from. "keeper" still holds what was autobackup-2, the
    // old autobackup-1 has moved to the free second place, and the live files have become the new
    // autobackup-1.
    EXPECT_EQ(folder_.ProfileTags(L"keeper"), (Tags{"autobackup-2", "autobackup-2", "autobackup-2"}));
    EXPECT_EQ(folder_.ProfileTags(L"autobackup-2"), (Tags{"autobackup-1", "autobackup-1", "autobackup-1"}));
    EXPECT_EQ(folder_.ProfileTags(L"autobackup-1"), (Tags{"live", "live", "live"}));
}

// Here the profile "both" has a folder in each of two places, the program's and the user's.
// Renaming one alone would leave the old name behind in the other.
TEST(RenameUnderProgramFilesTest, RenamesBothFoldersAndTheShortcutFollows) {
    NewProcessesEnder started{{L"Tessarine.exe"}};
    VirtualStoreScene scene;
    const std::wstring program = scene.Folder().CopyProgram(L"TessarineProfileManager.exe");
    scene.Folder().CopyProgram(L"Tessarine.exe");
    ProgramWithShellPlaces running(scene.Folder());
    // Not named after the profile, unlike the shortcuts the program makes, so it can be recognised
    // by its arguments alone.
    const std::wstring shortcut = running.Shell().Desktop() + L"\\Both.lnk";
    // Written after the program was set up, so the rename has to look at the desktop as it is at
    // that moment.
    ASSERT_TRUE(WriteShortcut(Shortcut{program, L"/restore both /items", L"", L"", 0, 0, L""}, shortcut));

    ManagerDriver::ChooseMenuItem(running.Driver().OpenProfileMenu(L"both"), L'r');
    HWND dialog = running.Driver().WaitForVisible(L"TForm1");
    ASSERT_NE(dialog, nullptr);
    ::SendMessageW(::GetDlgItem(dialog, TForm1::idEdit1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"renamed"));
    const size_t before = running.Driver().StatusLines().size();
    ManagerDriver::Click(::GetDlgItem(dialog, TForm1::idButton1));
    EXPECT_EQ(running.LineAfter(before),
              L"* Profile \"both\" renamed to \"renamed\". The desktop shortcut to it follows. Shortcuts elsewhere and "
              L"scheduled tasks still name \"both\".");
    // Both places are checked for the old name and the new, and the message says which one failed.
    for (const std::wstring& profiles : {scene.ProgramProfiles(), scene.PerUserProfiles()}) {
        EXPECT_FALSE(FolderExists(profiles + L"both")) << Utf8FromWide(profiles);
        EXPECT_TRUE(FolderExists(profiles + L"renamed")) << Utf8FromWide(profiles);
    }
    // The per-user folder must still hold the user's own files under the new name.
    EXPECT_EQ(TempDockFolder::TagsIn(scene.PerUserProfiles() + L"renamed\\"), (Tags{"user", "", "user"}));
    // Read under the old file name: only the arguments change. "both" becomes "renamed", now in
    // quotes, and the /items after it is kept.
    EXPECT_EQ(ReadShortcut(shortcut)->arguments, L"/restore \"renamed\" /items");
}
}  // namespace
