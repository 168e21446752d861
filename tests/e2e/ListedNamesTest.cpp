// Every profile the list shows can be deleted through the window, whatever
// its folder is named: like a device, with a trailing dot or blank, or past
// the classic path length.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "support/ManagerDriver.h"
#include "common/Text.h"
#include "profiles/ProfileName.h"
#include "ui/TessarineProfileManager.h"

namespace {
using Id = TformManager::ControlId;

TEST(ListedNamesTest, EachIsDeletedThroughTheWindow) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "work");
    // Long enough that its files lie past MAX_PATH, short enough for a
    // folder name.
    const std::wstring longName(250, L'n');
    const std::wstring listed[] = {L"aux", L"con.txt", L"trailing.", L"blank ", longName};
    for (const std::wstring& name : listed) {
        // Made by their literal paths, as another program or a copy from
        // another system could make them.
        const std::wstring literal = L"\\\\?\\" + folder.Path() + L"profiles\\" + name;
        ASSERT_TRUE(::CreateDirectoryW(literal.c_str(), nullptr)) << Utf8FromWide(name);
        WriteFileBytes(literal + L"\\Settings.xml", "saved");
    }
    folder.CopyProgram(L"TessarineProfileManager.exe");
    folder.CopyProgram(L"Tessarine.exe");
    ManagerDriver driver(folder);
    HWND list = driver.MainControl(Id::idListBox1);
    ASSERT_EQ(ManagerDriver::ListItems(list).size(), std::size(listed) + 1);

    for (const std::wstring& name : listed) {
        SCOPED_TRACE(Utf8FromWide(name.substr(0, 20)));
        const int index = ManagerDriver::IndexOf(list, name);
        ASSERT_NE(index, -1) << "not listed";
        const size_t before = driver.StatusLines().size();
        ManagerDriver::SelectItem(list, index);
        ManagerDriver::ClickAndWait(driver.MainControl(Id::idBtDelete));
        // Names the shell cannot take (a device's, one that Windows would
        // change in a plain path) cannot go to the Recycle Bin: deleted for
        // good, which an olive line says first.
        const bool forGood = !IsValidProfileName(folder.Dock(), name);
        const auto lines = driver.StatusLines();
        ASSERT_EQ(lines.size(), before + 2 + (forGood ? 1 : 0));
        if (forGood)
            EXPECT_EQ(lines[before], L"* The profile " + QuotedName(name) +
                                         L" was deleted for good: the Recycle Bin cannot take a folder of that name.");
        EXPECT_EQ(lines[before + (forGood ? 1 : 0)], L"* 1 profile deleted");
        EXPECT_EQ(ManagerDriver::IndexOf(list, name), -1) << "still listed";
        EXPECT_EQ(::GetFileAttributesW((L"\\\\?\\" + folder.Path() + L"profiles\\" + name).c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << "still on disk";
    }
    EXPECT_EQ(ManagerDriver::ListItems(list), std::vector<std::wstring>{L"work"});
    EXPECT_EQ(driver.StatusLines().back(), L"* 1 Backups loaded.");
    EXPECT_EQ(ReadFileBytes(folder.Dock().SavedFile(L"work", L"Settings.xml")), FileContent("work", L"Settings.xml"));
}
}  // namespace
