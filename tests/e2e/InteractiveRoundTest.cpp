// The interactive round with the real program under Wine: a person's
// backups, restores, deletes and the info window, each step checked on the
// screen (list, status lines, dialogs) and on disk.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "common/Text.h"
#include "dock/DockDetection.h"
#include "support/DockStarts.h"
#include "support/ManagerDriver.h"
#include "support/RunWatch.h"
#include "support/StandInDock.h"
#include "ui/TessarineProfileManager.h"
#include "ui/formEnterName.h"
#include "ui/formInfo.h"

namespace {
using namespace std::chrono_literals;
using Lines = std::vector<std::wstring>;
using Id = TformManager::ControlId;

constexpr wchar_t kStarted[] = L"Tessarine.started.txt";

class InteractiveRoundTest : public testing::Test {
protected:
    void SetUp() override {
        folder_.WriteLiveFiles("live");
        folder_.WriteProfile(L"alpha", "alpha");
        folder_.WriteProfile(L"work", "work");
        folder_.CopyProgram(L"TessarineProfileManager.exe");
        folder_.CopyProgram(L"Tessarine.exe");
        driver_ = std::make_unique<ManagerDriver>(folder_);
    }
    void TearDown() override { driver_.reset(); }

    HWND Control(int id) const { return driver_->MainControl(id); }
    HWND List() const { return Control(Id::idListBox1); }
    Lines SortedListItems() const {
        Lines items = ManagerDriver::ListItems(List());
        std::sort(items.begin(), items.end());
        return items;
    }
    std::optional<std::string> Live(std::wstring_view file) const {
        return ReadFileBytes(folder_.Path() + std::wstring(file));
    }
    std::optional<std::string> Saved(const std::wstring& profile, std::wstring_view file) const {
        return ReadFileBytes(folder_.Path() + L"profiles\\" + profile + L"\\" + std::wstring(file));
    }

    // Opens the name dialog with the backup button.
    HWND OpenNameDialog() {
        ManagerDriver::Click(Control(Id::idBtBackup));
        HWND dialog = driver_->WaitForVisible(L"TForm1");
        EXPECT_NE(dialog, nullptr) << "the name dialog did not open";
        return dialog;
    }
    // Closes the name dialog with OK and waits for the reloaded list's line.
    void ConfirmName(HWND dialog) {
        const size_t before = driver_->StatusLines().size();
        ManagerDriver::Click(::GetDlgItem(dialog, TForm1::idButton1));
        ASSERT_TRUE(driver_->WaitForHidden(dialog));
        ASSERT_TRUE(driver_->WaitForStatusLinesBeyond(before));
        ASSERT_TRUE(WaitUntil([&] { return LastLineIsListReload(); }));
    }
    bool LastLineIsListReload() const {
        const Lines lines = driver_->StatusLines();
        return !lines.empty() && (lines.back().ends_with(L" Backups loaded.") ||
                                  lines.back() == L"* Could not find any Backups.");
    }

    TempDockFolder folder_;
    std::unique_ptr<ManagerDriver> driver_;
};

TEST_F(InteractiveRoundTest, StartsWithTheProfilesListedAndTheFocusOnBackup) {
    EXPECT_EQ(SortedListItems(), (Lines{L"alpha", L"work"}));
    EXPECT_EQ(ManagerDriver::SelectedIndex(List()), -1);
    EXPECT_EQ(driver_->StatusLines(), (Lines{L"Status-messages:", L"* 2 Backups loaded."}));
    EXPECT_TRUE(driver_->WaitForFocus(Control(Id::idBtBackup)));
    EXPECT_EQ(::SendMessageW(Control(Id::idRadio0), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(WindowText(driver_->Main()), L"Tessarine Profile Manager");
    EXPECT_EQ(WindowText(Control(Id::idBtInfo)), L" ");

    // Closing the main window ends the program normally.
    ManagerDriver::CloseBox(driver_->Main());
    EXPECT_EQ(driver_->Process().WaitForExit(15s), std::optional<DWORD>(0));
}

TEST_F(InteractiveRoundTest, BackupUnderATypedNameKeepsOnlyTheAllowedKeys) {
    HWND dialog = OpenNameDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), L"Tessarine Profile Manager");
    // The OK button comes first in the tab order.
    EXPECT_TRUE(driver_->WaitForFocus(::GetDlgItem(dialog, TForm1::idButton1)));
    // While the dialog is up the main window takes no input.
    EXPECT_FALSE(::IsWindowEnabled(driver_->Main()));

    HWND edit = ::GetDlgItem(dialog, TForm1::idEdit1);
    ManagerDriver::Type(edit, L"my p_1");
    ASSERT_TRUE(WaitUntil([&] { return WindowText(edit) == L"myp1"; })) << "field holds " << ::testing::PrintToString(WindowText(edit));
    ConfirmName(dialog);

    for (auto file : kProfileFileSet) EXPECT_EQ(Saved(L"myp1", file), FileContent("live", file));
    EXPECT_EQ(SortedListItems(), (Lines{L"alpha", L"myp1", L"work"}));
    EXPECT_EQ(ManagerDriver::SelectedIndex(List()), -1);
    const Lines lines = driver_->StatusLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], L"* Backup \"myp1\" succeeded.");
    EXPECT_EQ(lines.back(), L"* 3 Backups loaded.");
    EXPECT_TRUE(::IsWindowEnabled(driver_->Main()));

    // The dialog offers the last name again; a second backup under it
    // overwrites the profile with the live files of now.
    folder_.WriteLiveFiles("later");
    dialog = OpenNameDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(::GetDlgItem(dialog, TForm1::idEdit1)), L"myp1");
    ConfirmName(dialog);
    for (auto file : kProfileFileSet) EXPECT_EQ(Saved(L"myp1", file), FileContent("later", file));
    EXPECT_EQ(driver_->StatusLines().back(), L"* 3 Backups loaded.");
}

TEST_F(InteractiveRoundTest, NameFieldDropsControlKeysAndAccentsButBackspaceDeletes) {
    HWND dialog = OpenNameDialog();
    ASSERT_NE(dialog, nullptr);
    HWND edit = ::GetDlgItem(dialog, TForm1::idEdit1);
    HWND ok = ::GetDlgItem(dialog, TForm1::idButton1);
    // Tab from the OK button, which has the focus, into the field.
    ASSERT_TRUE(driver_->WaitForFocus(ok));
    ManagerDriver::PressKey(ok, VK_TAB);
    ASSERT_TRUE(driver_->WaitForFocus(edit));

    // Something to paste, so that a Ctrl+V that got through would show.
    if (::OpenClipboard(nullptr)) {
        ::EmptyClipboard();
        const wchar_t text[] = L"pasted";
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, sizeof text);
        std::memcpy(::GlobalLock(memory), text, sizeof text);
        ::GlobalUnlock(memory);
        ::SetClipboardData(CF_UNICODETEXT, memory);
        ::CloseClipboard();
    }
    ManagerDriver::Type(edit, L"Work-2x");
    ManagerDriver::PressKey(edit, VK_BACK);
    ASSERT_TRUE(WaitUntil([&] { return WindowText(edit) == L"Work-2"; })) << testing::PrintToString(WindowText(edit));
    ManagerDriver::Type(edit, L"\u00e9.\x16\x03\x18\x1b");  // é . Ctrl+V Ctrl+C Ctrl+X Escape
    ManagerDriver::PressKey(edit, VK_ESCAPE);
    ManagerDriver::Type(edit, L"Z");
    ASSERT_TRUE(WaitUntil([&] { return WindowText(edit).ends_with(L"Z"); })) << testing::PrintToString(WindowText(edit));
    EXPECT_EQ(WindowText(edit), L"Work-2Z");
    // Escape did not close the dialog.
    EXPECT_TRUE(::IsWindowVisible(dialog));

    // Tab from the field goes to the OK button; Enter there closes with OK.
    ManagerDriver::PressKey(edit, VK_TAB);
    ASSERT_TRUE(driver_->WaitForFocus(ok));
    const size_t before = driver_->StatusLines().size();
    ManagerDriver::PressKey(ok, VK_RETURN);
    ASSERT_TRUE(driver_->WaitForHidden(dialog));
    ASSERT_TRUE(driver_->WaitForStatusLinesBeyond(before));
    ASSERT_TRUE(WaitUntil([&] { return LastLineIsListReload(); }));
    EXPECT_TRUE(FolderExists(folder_.Path() + L"profiles\\Work-2Z"));
}

TEST_F(InteractiveRoundTest, BackupDialogClosedByItsCloseBoxMakesNoBackupButReloads) {
    HWND dialog = OpenNameDialog();
    ASSERT_NE(dialog, nullptr);
    HWND edit = ::GetDlgItem(dialog, TForm1::idEdit1);
    ManagerDriver::Type(edit, L"never");
    ASSERT_TRUE(WaitUntil([&] { return WindowText(edit) == L"never"; }));
    const size_t before = driver_->StatusLines().size();
    ManagerDriver::CloseBox(dialog);
    ASSERT_TRUE(driver_->WaitForHidden(dialog));
    ASSERT_TRUE(driver_->WaitForStatusLinesBeyond(before));

    EXPECT_FALSE(FolderExists(folder_.Path() + L"profiles\\never"));
    const Lines lines = driver_->StatusLines();
    EXPECT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), L"* 2 Backups loaded.");
}

TEST_F(InteractiveRoundTest, BackupWithAnEmptyNameAndOkMakesNoBackupButReloads) {
    HWND dialog = OpenNameDialog();
    ASSERT_NE(dialog, nullptr);
    ConfirmName(dialog);
    EXPECT_EQ(SortedListItems(), (Lines{L"alpha", L"work"}));
    EXPECT_EQ(driver_->StatusLines(), (Lines{L"Status-messages:", L"* 2 Backups loaded.", L"* 2 Backups loaded."}));
}

// A dock started by another spelling of its name is the same program: a
// restore beside it would start a second dock, and the first would write its
// files over the restored ones when it ends. Wine's disk underneath is
// case-sensitive, so the copy is a file of its own name.
TEST_F(InteractiveRoundTest, RestoreRefusesBesideADockStartedAsTESSARINE_EXE) {
    ASSERT_TRUE(::DeleteFileW((folder_.Path() + L"Tessarine.exe").c_str()));
    const std::wstring upperExe = folder_.CopyProgram(L"TESSARINE.EXE");
    std::unique_ptr<ChildProcess> dock;
    ASSERT_TRUE(StartStandInDock(dock, upperExe));
    std::wstring listedName;
    for (const ProcessEntry& process : RunningProcesses())
        if (process.id == dock->Id()) listedName = process.exeName;
    ASSERT_EQ(listedName, L"TESSARINE.EXE") << "the process list does not show the spelling the dock was started by";
    ASSERT_EQ(DockStarts(folder_.Path()).size(), 1u);

    const int work = ManagerDriver::IndexOf(List(), L"work");
    ASSERT_GE(work, 0);
    ManagerDriver::SelectItem(List(), work);
    ManagerDriver::Click(Control(Id::idBtRestore));
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindMessageBox(driver_->Process().Id())) != nullptr; }))
        << "no message box; last line: " << Utf8FromWide(driver_->StatusLines().back());
    EXPECT_EQ(MessageBoxText(box), L"Tessarine is currently running. Please close it, then try again!");
    EXPECT_EQ(driver_->StatusLines().back(), L"* Tessarine running! Nothing restored.");
    PressOk(box);
    ASSERT_TRUE(WaitUntil([&] { return FindMessageBox(driver_->Process().Id()) == nullptr; }));
    for (auto file : {L"Settings.xml", L"DockItems.xml", L"DockletsData.xml"})
        EXPECT_EQ(Live(file), FileContent("live", file)) << "a live file was changed beside the running dock";
    EXPECT_EQ(DockStarts(folder_.Path()).size(), 1u) << "a second dock was started";
}

struct ScopeCase {
    const char* name;
    int radioIndex;
    bool settings;
    bool itemsAndDocklets;
};

class RestoreScopeTest : public InteractiveRoundTest, public testing::WithParamInterface<ScopeCase> {};

TEST_P(RestoreScopeTest, RestoresTheChosenFilesAndStartsTheDock) {
    const ScopeCase scope = GetParam();
    HWND radio = Control(Id::idRadio0 + scope.radioIndex);
    ManagerDriver::ClickAndWait(radio);
    ASSERT_EQ(::SendMessageW(radio, BM_GETCHECK, 0, 0), BST_CHECKED);
    const int work = ManagerDriver::IndexOf(List(), L"work");
    ASSERT_GE(work, 0);
    ManagerDriver::SelectItem(List(), work);
    ManagerDriver::ClickAndWait(Control(Id::idBtRestore));

    EXPECT_EQ(Live(L"Settings.xml"), FileContent(scope.settings ? "work" : "live", L"Settings.xml"));
    for (auto file : {L"DockItems.xml", L"DockletsData.xml"})
        EXPECT_EQ(Live(file), FileContent(scope.itemsAndDocklets ? "work" : "live", file));
    EXPECT_EQ(driver_->StatusLines().back(), L"* Profile restored.");
    // The dock was started from the program folder, once.
    ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(folder_.Path() + kStarted).has_value(); }));
    const std::string started = *ReadFileBytes(folder_.Path() + kStarted);
    EXPECT_EQ(std::count(started.begin(), started.end(), '\n'), 1) << started;
    EXPECT_TRUE(started.starts_with("started\t")) << started;
    // The selection stays on the restored profile (the list now shows the
    // kept "before-switch" too).
    const int selected = ManagerDriver::SelectedIndex(List());
    ASSERT_NE(selected, -1) << "the selection is lost";
    EXPECT_EQ(ManagerDriver::ListItems(List())[static_cast<size_t>(selected)], L"work");

    // With the dock running now, a second restore refuses with a red line
    // and a message box.
    ASSERT_TRUE(WaitUntil([&] { return !driver_->DocksRunning().empty(); }));
    ManagerDriver::Click(Control(Id::idBtRestore));
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindMessageBox(driver_->Process().Id())) != nullptr; }));
    EXPECT_EQ(MessageBoxText(box), L"Tessarine is currently running. Please close it, then try again!");
    EXPECT_EQ(driver_->StatusLines().back(), L"* Tessarine running! Nothing restored.");
    PressOk(box);
    ASSERT_TRUE(WaitUntil([&] { return FindMessageBox(driver_->Process().Id()) == nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(EachScope, RestoreScopeTest,
                         testing::Values(ScopeCase{"SettingsOnly", 0, true, false},
                                         ScopeCase{"ItemsAndDockletsOnly", 1, false, true},
                                         ScopeCase{"CompleteProfile", 2, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A dock that cannot be started is told in a red line after the restore's.
// The shell shows no box of its own: one would come up over no window of
// ours while the folder's turn is held, and leave the window open to a
// second click under it.
struct UnstartableDockCase {
    const char* name;
    std::optional<std::string> dockBytes;  // what lies where the dock should be; nothing: no file at all
};

class UnstartableDockTest : public InteractiveRoundTest, public testing::WithParamInterface<UnstartableDockCase> {};

TEST_P(UnstartableDockTest, TheRestoreSaysSoInARedLineAndNoBoxComesUp) {
    const std::wstring dock = folder_.Path() + L"Tessarine.exe";
    ASSERT_TRUE(::DeleteFileW(dock.c_str()));
    if (GetParam().dockBytes) WriteFileBytes(dock, *GetParam().dockBytes);
    ManagerDriver::SelectItem(List(), ManagerDriver::IndexOf(List(), L"work"));
    const size_t linesBefore = driver_->StatusLines().size();
    ManagerDriver::ClickAndWait(Control(Id::idBtRestore));

    EXPECT_EQ(driver_->StatusLinesSince(linesBefore),
              (Lines{L"* Tessarine's current files were kept in the profile \"before-switch\".",
                     L"* Profile restored.", L"* Tessarine could not be started. Please start it yourself."}));
    EXPECT_EQ(FindMessageBox(driver_->Process().Id()), nullptr) << "a box came up";
    EXPECT_TRUE(::IsWindowEnabled(driver_->Main()));
    EXPECT_EQ(Live(L"Settings.xml"), FileContent("work", L"Settings.xml"));
    EXPECT_TRUE(driver_->DocksRunning().empty());
}

INSTANTIATE_TEST_SUITE_P(Each, UnstartableDockTest,
                         testing::Values(UnstartableDockCase{"Missing", std::nullopt},
                                         UnstartableDockCase{"NotAProgram", "not a program"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InteractiveRoundTest, RestoreWithNothingSelectedDoesNothing) {
    const Lines before = driver_->StatusLines();
    ManagerDriver::ClickAndWait(Control(Id::idBtRestore));
    EXPECT_EQ(driver_->StatusLines(), before);
    EXPECT_TRUE(driver_->DocksRunning().empty());
    EXPECT_FALSE(FileExists(folder_.Path() + kStarted));
    for (auto file : kProfileFileSet) EXPECT_EQ(Live(file), FileContent("live", file));
}

TEST_F(InteractiveRoundTest, DeleteRemovesTheSelectedProfileAndReloads) {
    ManagerDriver::SelectItem(List(), ManagerDriver::IndexOf(List(), L"alpha"));
    ManagerDriver::ClickAndWait(Control(Id::idBtDelete));
    EXPECT_FALSE(FolderExists(folder_.Path() + L"profiles\\alpha"));
    EXPECT_TRUE(FolderExists(folder_.Path() + L"profiles\\work"));
    EXPECT_EQ(ManagerDriver::ListItems(List()), Lines{L"work"});
    EXPECT_EQ(ManagerDriver::SelectedIndex(List()), -1);
    EXPECT_EQ(driver_->StatusLines().back(), L"* 1 Backups loaded.");

    // Nothing selected now: the delete button only reloads the list.
    const size_t before = driver_->StatusLines().size();
    ManagerDriver::ClickAndWait(Control(Id::idBtDelete));
    const Lines lines = driver_->StatusLines();
    EXPECT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), L"* 1 Backups loaded.");
    EXPECT_TRUE(FolderExists(folder_.Path() + L"profiles\\work"));
}

TEST_F(InteractiveRoundTest, InfoWindowShowsItsTextAndClosesByOkOrCloseBox) {
    ManagerDriver::Click(Control(Id::idBtInfo));
    HWND info = driver_->WaitForVisible(L"TForm2");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(WindowText(info), L"Tessarine Profile Manager - Info");
    EXPECT_EQ(WindowText(::GetDlgItem(info, TForm2::idLabel1)), L"Tessarine Profile Manager v1.0beta");
    HWND memo = ::GetDlgItem(info, TForm2::idMemo1);
    EXPECT_EQ(WindowText(memo),
              L"What can it do?\r\n"
              L"=========\r\n"
              L"It only help you to organize backups by copying the following files around:\r\n"
              L"Settings.xml, DockItems.xml, DockletsData.xml\r\n"
              L"\r\n"
              L"\r\n"
              L"What can it not do?\r\n"
              L"============\r\n"
              L"Backup the skins,  icons, dockitem, or docklets themselfs, just the pathes to them, which \r\n"
              L"are stored in the xml-Files. So if you restore a profile, but you have deleted some of the \r\n"
              L"icons \r\n"
              L"or docklets it used, you will get an error.\r\n"
              L"\r\n"
              L"\r\n"
              L"Attention:\r\n"
              L"======\r\n"
              L"Of course i take no responsibilty for whatever harm this tool does to your dock, computer \r\n"
              L"or pet. No garantees for anything, you know...");
    EXPECT_TRUE(driver_->WaitForFocus(memo));
    EXPECT_TRUE(::GetWindowLongPtrW(memo, GWL_STYLE) & ES_READONLY);
    EXPECT_FALSE(::IsWindowEnabled(driver_->Main()));

    // Neither Enter nor Escape in the text presses OK; typing changes nothing.
    ManagerDriver::PressKey(memo, VK_RETURN);
    ManagerDriver::PressKey(memo, VK_ESCAPE);
    ManagerDriver::Type(memo, L"x\r");
    // A new text limit posted behind the keys is set once they have been
    // handled (keys leave the limit alone); the characters that their
    // handling adds go to the end of the queue, behind the limit of before,
    // posted once the new one is seen.
    const auto limit = static_cast<WPARAM>(::SendMessageW(memo, EM_GETLIMITTEXT, 0, 0));
    for (WPARAM marker : {limit + 1, limit}) {
        ::PostMessageW(memo, EM_SETLIMITTEXT, marker, 0);
        ASSERT_TRUE(WaitUntil([&] { return static_cast<WPARAM>(::SendMessageW(memo, EM_GETLIMITTEXT, 0, 0)) == marker; }))
            << "the keys were not handled";
    }
    EXPECT_TRUE(::IsWindowVisible(info));
    EXPECT_TRUE(WindowText(memo).starts_with(L"What can it do?\r\n"));

    // Tab leads from the text to OK, and Enter there closes the window.
    HWND ok = ::GetDlgItem(info, TForm2::idButton1);
    ManagerDriver::PressKey(memo, VK_TAB);
    ASSERT_TRUE(driver_->WaitForFocus(ok));
    ManagerDriver::PressKey(ok, VK_RETURN);
    ASSERT_TRUE(driver_->WaitForHidden(info));
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(driver_->Main()) != FALSE; }));

    // Opened again it is the same window, with the focus where it was left;
    // the OK button and its close box close it alike.
    ManagerDriver::Click(Control(Id::idBtInfo));
    ASSERT_EQ(driver_->WaitForVisible(L"TForm2"), info);
    EXPECT_TRUE(driver_->WaitForFocus(ok));
    ManagerDriver::CloseBox(info);
    ASSERT_TRUE(driver_->WaitForHidden(info));
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(driver_->Main()) != FALSE; }));
    // Neither showing wrote a status line.
    EXPECT_EQ(driver_->StatusLines(), (Lines{L"Status-messages:", L"* 2 Backups loaded."}));
}

TEST_F(InteractiveRoundTest, BackupWhileTheDockRunsRefusesAndTheLinesShowTheirColours) {
    // Delete one profile (green lines), refuse a backup with the dock
    // running (red), delete the last profile (olive notice).
    ManagerDriver::SelectItem(List(), ManagerDriver::IndexOf(List(), L"alpha"));
    ManagerDriver::ClickAndWait(Control(Id::idBtDelete));
    {
        std::unique_ptr<ChildProcess> dock;
        ASSERT_TRUE(StartStandInDock(dock, folder_.Path() + L"Tessarine.exe"));
        ManagerDriver::Click(Control(Id::idBtBackup));
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (box = FindMessageBox(driver_->Process().Id())) != nullptr; }));
        EXPECT_EQ(MessageBoxText(box), L"Tessarine is currently running. Please close it, then try again!");
        EXPECT_EQ(driver_->StatusLines().back(), L"* Tessarine running! No Backups done.");
        EXPECT_EQ(driver_->FindWindowOfClass(L"TForm1") != nullptr &&
                      ::IsWindowVisible(driver_->FindWindowOfClass(L"TForm1")),
                  false);
        PressOk(box);
        ASSERT_TRUE(WaitUntil([&] { return FindMessageBox(driver_->Process().Id()) == nullptr; }));
    }
    ManagerDriver::SelectItem(List(), ManagerDriver::IndexOf(List(), L"work"));
    ManagerDriver::ClickAndWait(Control(Id::idBtDelete));
    EXPECT_EQ(driver_->StatusLines().back(), L"* Could not find any Backups.");

    // What the pane shows on the screen.
    RECT pane;
    ::GetWindowRect(Control(Id::idRichEdit1), &pane);
    auto count = [](const std::vector<COLORREF>& pixels, COLORREF colour) {
        return std::count(pixels.begin(), pixels.end(), colour);
    };
    std::vector<COLORREF> pixels;
    const bool allShown = WaitUntil([&] {
        pixels = ScreenPixels(pane);
        return count(pixels, RGB(255, 0, 0)) > 0 && count(pixels, RGB(0, 128, 0)) > 0 &&
               count(pixels, RGB(128, 128, 0)) > 0;
    });
    EXPECT_TRUE(allShown) << "red " << count(pixels, RGB(255, 0, 0)) << ", green " << count(pixels, RGB(0, 128, 0))
                          << ", olive " << count(pixels, RGB(128, 128, 0));
}
}  // namespace

namespace {
TEST(DockRunningAtStartTest, OneMessageBoxThenTheProgramEndsWithoutListing) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "work");
    folder.CopyProgram(L"TessarineProfileManager.exe");
    folder.CopyProgram(L"Tessarine.exe");
    std::unique_ptr<ChildProcess> dock;
    ASSERT_TRUE(StartStandInDock(dock, folder.Path() + L"Tessarine.exe"));
    // Watched from its first moment to its end, so that a main window that
    // shows for a moment only is seen: not before the box is answered.
    ChildProcess program(folder.Path() + L"TessarineProfileManager.exe", L"", folder.Path(), false);
    const RunSeen seen = WatchRun(program, [&](HWND box) {
        EXPECT_EQ(MessageBoxText(box), L"Tessarine is currently running. Please close it, then start Profile Manager again!");
        EXPECT_EQ(WindowText(box), L"Tessarineprofilemanager");
        // The main window exists, and its list was never filled.
        HWND main = nullptr;
        for (HWND window : TopLevelWindowsOf(program.Id(), false))
            if (WindowClass(window) == L"TformManager") main = window;
        EXPECT_NE(main, nullptr);
        if (main) {
            EXPECT_EQ(::SendMessageW(::GetDlgItem(main, TformManager::idListBox1), LB_GETCOUNT, 0, 0), 0);
        }
        PressOk(box);
    });
    EXPECT_EQ(seen.exitCode, std::optional<DWORD>(0));
    EXPECT_EQ(seen.messageBoxes.size(), 1u);
    const std::vector<std::wstring> wrong = WindowsShownTooSoonOrBesideTheMain(seen);
    EXPECT_TRUE(wrong.empty()) << "a window of class " << Utf8FromWide(wrong.front()) << " showed";
    dock->Kill();
}
}  // namespace
