// Libraries put beside the program under the names of the system's ones it
// loads (the rich-edit control, the theme library) or once loaded (the
// picture decoder) are never loaded: the program starts, works, and they
// leave no mark.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/Text.h"
#include "support/ManagerDriver.h"
#include "support/NewProcesses.h"
#include "support/RunWatch.h"
#include "support/TempDockFolder.h"
#include "ui/TessarineProfileManager.h"
#include "ui/formEnterName.h"

namespace {
using Id = TformManager::ControlId;

constexpr const wchar_t* kPlanted[] = {L"Msftedit.dll", L"UxTheme.dll", L"WindowsCodecs.dll"};

// Gives an empty string while the pane has no lines, so a wait that polls it simply compares
// unequal instead of calling back() on an empty vector.
std::wstring LastLine(const ManagerDriver& driver) {
    const auto lines = driver.StatusLines();
    return lines.empty() ? std::wstring() : lines.back();
}

std::vector<std::wstring> MarksIn(const std::wstring& folder) {
    std::vector<std::wstring> marks;
    for (const std::wstring& entry : TreeListing(folder))
        if (entry.ends_with(L".loaded")) marks.push_back(entry);
    return marks;
}

TEST(PlantedLibraries, AreNeverLoadedWhileTheProgramWorks) {
    // Declared before the folder and so destroyed after it, which is why EndAll is called by hand
    // further down.
    NewProcessesEnder docks({L"Tessarine.exe"});
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "work");
    folder.CopyProgram(L"TessarineProfileManager.exe");
    folder.CopyProgram(L"Tessarine.exe");
    for (const wchar_t* library : kPlanted)
        ASSERT_TRUE(::CopyFileW((OutputFolder() + L"planted\\" + library).c_str(), (folder.Path() + library).c_str(),
                                FALSE))
            << Utf8FromWide(library);

    {
        // A window with its pictures, its own faces and its status pane; a
        // backup; the info window; a restore that starts the dock.
        ManagerDriver driver(folder);
        // Looked at before the first click, so a mark found here comes from starting alone. The
        // same check at the end covers the clicks and the automatic run.
        ASSERT_EQ(MarksIn(folder.Path()), std::vector<std::wstring>{}) << "a planted library was loaded at start";
        HWND list = driver.MainControl(Id::idListBox1);
        ASSERT_EQ(ManagerDriver::ListItems(list), std::vector<std::wstring>{L"work"});
        ManagerDriver::Click(driver.MainControl(Id::idBtBackup));
        HWND dialog = driver.WaitForVisible(L"TForm1");
        ASSERT_NE(dialog, nullptr);
        ::SendMessageW(::GetDlgItem(dialog, TForm1::idEdit1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"planted"));
        ManagerDriver::Click(::GetDlgItem(dialog, TForm1::idButton1));
        // Two: "work" from the set-up and the "planted" just made.
        ASSERT_TRUE(WaitUntil([&] { return LastLine(driver) == L"* 2 Backups loaded."; }));
        EXPECT_EQ(ReadFileBytes(folder.Dock().SavedFile(L"planted", L"Settings.xml")), FileContent("live", L"Settings.xml"));

        ManagerDriver::Click(driver.MainControl(Id::idBtInfo));
        HWND info = driver.WaitForVisible(L"TForm2");
        ASSERT_NE(info, nullptr);
        ManagerDriver::CloseBox(info);
        ASSERT_TRUE(driver.WaitForHidden(info));

        ManagerDriver::SelectItem(list, ManagerDriver::IndexOf(list, L"work"));
        ManagerDriver::ClickAndWait(driver.MainControl(Id::idBtRestore));
        EXPECT_EQ(LastLine(driver), L"* Profile restored.");
        // Polled, because the dock is a process of its own and may appear after the status line
        // does.
        EXPECT_TRUE(WaitUntil([&] { return !driver.DocksRunning().empty(); })) << "the dock was not started";
    }
    // The dock that the restore started is ended before the automatic run begins and before the
    // folder goes.
    docks.EndAll();

    // The automatic run.
    const WindowlessRun automatic = RunWithoutWindow(folder.Path(), L"/auto");
    EXPECT_EQ(automatic.exitCode, std::optional<DWORD>(0));
    EXPECT_TRUE(automatic.messages.empty()) << Utf8FromWide(automatic.messages.front());
    // The restore above put the "work" files in the live place, so the automatic backup must hold
    // "work" and no longer "live". This shows that both the restore and the backup really copied.
    EXPECT_EQ(ReadFileBytes(folder.Dock().SavedFile(L"autobackup-1", L"Settings.xml")),
              FileContent("work", L"Settings.xml"));

    EXPECT_EQ(MarksIn(folder.Path()), std::vector<std::wstring>{}) << "a planted library was loaded";
}
}  // namespace
