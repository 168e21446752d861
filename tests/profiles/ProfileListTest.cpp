// Listing the profiles against real folders.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "profiles/ProfileList.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"

namespace {
class RecordingListView : public ProfileListView {
public:
    void ReplaceProfiles(const std::vector<std::wstring>& shown) override {
        names = shown;
        ++replaced;
    }
    std::vector<std::wstring> names{L"stale entry"};
    int replaced = 0;
};

struct Listing {
    std::vector<std::wstring> names;
    std::vector<StatusLine> lines;
};

Listing Refresh(const TempDockFolder& folder) {
    RecordingListView view;
    RecordingStatus status;
    RefreshBackupList(folder.Dock(), view, status);
    EXPECT_EQ(view.replaced, 1);
    std::sort(view.names.begin(), view.names.end());
    return {view.names, status.lines};
}

TEST(RefreshBackupList, NoProfilesFolderGivesEmptyListAndNotice) {
    TempDockFolder folder;
    const Listing listing = Refresh(folder);
    EXPECT_TRUE(listing.names.empty());
    EXPECT_EQ(listing.lines, std::vector<StatusLine>{Notice(L"Could not find any Backups.")});
}

TEST(RefreshBackupList, PlainFilesAreNotProfiles) {
    TempDockFolder folder;
    MakeFolder(folder.Path() + L"profiles");
    WriteFileBytes(folder.Path() + L"profiles\\Settings.xml", "x");
    WriteFileBytes(folder.Path() + L"profiles\\notes", "x");
    const Listing listing = Refresh(folder);
    EXPECT_TRUE(listing.names.empty());
    EXPECT_EQ(listing.lines, std::vector<StatusLine>{Notice(L"Could not find any Backups.")});
}

TEST(RefreshBackupList, SubfoldersAreListedByNameWithCount) {
    TempDockFolder folder;
    MakeFolder(folder.Path() + L"profiles\\a");
    MakeFolder(folder.Path() + L"profiles\\b");
    MakeFolder(folder.Path() + L"profiles\\my work set");
    WriteFileBytes(folder.Path() + L"profiles\\c.txt", "x");
    const Listing listing = Refresh(folder);
    EXPECT_EQ(listing.names, (std::vector<std::wstring>{L"a", L"b", L"my work set"}));
    EXPECT_EQ(listing.lines, std::vector<StatusLine>{Success(L"3 Backups loaded.")});
}

TEST(RefreshBackupList, OneProfileKeepsThePluralWording) {
    TempDockFolder folder;
    MakeFolder(folder.Path() + L"profiles\\only");
    EXPECT_EQ(Refresh(folder).lines, std::vector<StatusLine>{Success(L"1 Backups loaded.")});
}

TEST(RefreshBackupList, HiddenAndSystemFoldersAreLeftOut) {
    TempDockFolder folder;
    MakeFolder(folder.Path() + L"profiles\\shown");
    MakeFolder(folder.Path() + L"profiles\\secret");
    MakeFolder(folder.Path() + L"profiles\\system");
    ASSERT_TRUE(::SetFileAttributesW((folder.Path() + L"profiles\\secret").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(::SetFileAttributesW((folder.Path() + L"profiles\\system").c_str(), FILE_ATTRIBUTE_SYSTEM));
    const Listing listing = Refresh(folder);
    EXPECT_EQ(listing.names, std::vector<std::wstring>{L"shown"});
    EXPECT_EQ(listing.lines, std::vector<StatusLine>{Success(L"1 Backups loaded.")});
}

TEST(RefreshBackupList, NonAsciiProgramFolderAndProfileNames) {
    TempDockFolder folder(L"Docks\\\u00C6r\u00F8 \u0414\u043E\u043A");
    MakeFolder(folder.Path() + L"profiles\\\u00E9t\u00E9");
    MakeFolder(folder.Path() + L"profiles\\\u0420\u0430\u0431\u043E\u0442\u0430");
    const Listing listing = Refresh(folder);
    EXPECT_EQ(listing.names, (std::vector<std::wstring>{L"\u00E9t\u00E9", L"\u0420\u0430\u0431\u043E\u0442\u0430"}));
    EXPECT_EQ(listing.lines, std::vector<StatusLine>{Success(L"2 Backups loaded.")});
}

TEST(ListSubfolders, AppendsFullPathsAfterWhatTheListHeld) {
    TempDockFolder folder;
    MakeFolder(folder.Path() + L"one");
    std::vector<std::wstring> list{L"kept"};
    ListSubfolders(folder.Path(), list);
    EXPECT_EQ(list, (std::vector<std::wstring>{L"kept", folder.Path() + L"one"}));
}

TEST(ListSubfolders, RestoresTheCursor) {
    TempDockFolder folder;
    HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    ::SetCursor(arrow);
    std::vector<std::wstring> list;
    ListSubfolders(folder.Path() + L"missing\\", list);
    EXPECT_EQ(::GetCursor(), arrow);
    ListSubfolders(folder.Path(), list);
    EXPECT_EQ(::GetCursor(), arrow);
}

TEST(DockFolder, PathsAreBuiltFromTheProgramFolder) {
    const DockFolder withSeparator(L"C:\\Apps\\Tessarine\\");
    const DockFolder without(L"C:\\Apps\\Tessarine");
    EXPECT_EQ(without.Program(), withSeparator.Program());
    EXPECT_EQ(withSeparator.Profiles(), L"C:\\Apps\\Tessarine\\profiles\\");
    EXPECT_EQ(withSeparator.SavedFile(L"work", L"DockItems.xml"),
              L"C:\\Apps\\Tessarine\\profiles\\work\\DockItems.xml");
    EXPECT_EQ(withSeparator.LiveFile(L"Settings.xml"), L"C:\\Apps\\Tessarine\\Settings.xml");
    EXPECT_EQ(withSeparator.DockExecutable(), L"C:\\Apps\\Tessarine\\Tessarine.exe");
}
}  // namespace
