// Listing the profiles against real folders.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "profiles/ProfileList.h"
#include "support/CaseNames.h"
#include "support/RecordingListView.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"

namespace {

// What one refresh showed: the names sorted, the status lines in the order they were written.
struct Listing {
    std::vector<std::wstring> names;
    std::vector<StatusLine> lines;
};

// Fills a recording view and checks that the list was replaced exactly once, which holds for an
// empty result too. The names are sorted so that no case depends on the order in which the folders
// are found.
Listing Refresh(const TempDockFolder& folder) {
    RecordingListView view;
    RecordingStatus status;
    RefreshBackupList(folder.Dock(), view, status);
    EXPECT_EQ(view.replaced, 1);
    return {Sorted(view.Names()), status.lines};
}

// What lies in the profiles folder, and what the list and its line say.
struct ListingCase {
    const char* what;
    std::wstring dockFolderName;                           // the program folder's own name
    std::vector<std::pair<std::wstring, DWORD>> folders;  // under "profiles", with their attributes
    std::vector<std::wstring> files;                       // plain files under "profiles"
    std::vector<std::wstring> listed;                      // sorted
    StatusLine line;
};

// Said whenever nothing is listed, in place of a count of 0.
const StatusLine kNoBackups = Notice(L"Could not find any Backups.");

// The count in each line is that of the names listed, not of the folders present. Of the six
// folders in the case of the working folders, four are left out and 2 are counted:
// "~backup-new-42" goes because digits follow the prefix, while "~backup-new-mine" is a profile
// like any other.
const ListingCase kListings[] = {
    {"no profiles folder", L"dock", {}, {}, {}, kNoBackups},
    {"plain files only", L"dock", {}, {L"Settings.xml", L"notes"}, {}, kNoBackups},
    {"subfolders by name", L"dock", {{L"a", 0}, {L"b", 0}, {L"my work set", 0}}, {L"c.txt"},
     {L"a", L"b", L"my work set"}, Success(L"3 Backups loaded.")},
    {"one profile keeps the plural", L"dock", {{L"only", 0}}, {}, {L"only"}, Success(L"1 Backups loaded.")},
    {"hidden and system folders left out", L"dock",
     {{L"shown", 0}, {L"secret", FILE_ATTRIBUTE_HIDDEN}, {L"system", FILE_ATTRIBUTE_SYSTEM}}, {}, {L"shown"},
     Success(L"1 Backups loaded.")},
    {"working folders left out by name whatever their attributes", L"dock",
     {{L"work", 0}, {L"~autobackup-old", 0}, {L"~autobackup-copy", 0}, {L"~autobackup-new", FILE_ATTRIBUTE_HIDDEN},
      {L"~backup-new-42", 0}, {L"~backup-new-mine", 0}},
     {}, {L"work", L"~backup-new-mine"}, Success(L"2 Backups loaded.")},
    {"non-ASCII program folder and names", L"Docks\\\u00C6r\u00F8 \u0414\u043E\u043A",
     {{L"\u00E9t\u00E9", 0}, {L"\u0420\u0430\u0431\u043E\u0442\u0430", 0}}, {},
     {L"\u00E9t\u00E9", L"\u0420\u0430\u0431\u043E\u0442\u0430"}, Success(L"2 Backups loaded.")},
};

class Listings : public ::testing::TestWithParam<ListingCase> {};

TEST_P(Listings, ShowWhatIsAProfileAndSayHowMany) {
    const ListingCase& c = GetParam();
    TempDockFolder folder(c.dockFolderName);
    for (const auto& [name, attributes] : c.folders) {
        MakeFolder(folder.Path() + L"profiles\\" + name);
        // 0 in the table leaves the folder with the attributes it was made with.
        if (attributes) {
            ASSERT_TRUE(::SetFileAttributesW((folder.Path() + L"profiles\\" + name).c_str(), attributes));
        }
    }
    for (const std::wstring& file : c.files) {
        // Made inside the loops only, so the case with neither folders nor files runs without a
        // "profiles" folder at all.
        MakeFolder(folder.Path() + L"profiles");
        WriteFileBytes(folder.Path() + L"profiles\\" + file, "x");
    }
    const Listing listing = Refresh(folder);
    EXPECT_EQ(listing.names, c.listed);
    // Exactly one line, so a second message beside the right one fails too.
    EXPECT_EQ(listing.lines, std::vector<StatusLine>{c.line});
}

INSTANTIATE_TEST_SUITE_P(Table, Listings, ::testing::ValuesIn(kListings), NamedByWhat());

// The caller's list is added to, not cleared, and the new entries are full paths rather than bare
// names.
TEST(ListSubfolders, AppendsFullPathsAfterWhatTheListHeld) {
    TempDockFolder folder;
    MakeFolder(folder.Path() + L"one");
    std::vector<std::wstring> list{L"kept"};
    ListSubfolders(folder.Path(), list);
    EXPECT_EQ(list, (std::vector<std::wstring>{L"kept", folder.Path() + L"one"}));
}

TEST(ListSubfolders, RestoresTheCursor) {
    TempDockFolder folder;
    // A known cursor is set first, so that there is something definite to compare with after each
    // call.
    HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    ::SetCursor(arrow);
    std::vector<std::wstring> list;
    // A folder that does not exist and one that does: the cursor must come back on both ways out.
    ListSubfolders(folder.Path() + L"missing\\", list);
    EXPECT_EQ(::GetCursor(), arrow);
    ListSubfolders(folder.Path(), list);
    EXPECT_EQ(::GetCursor(), arrow);
}

TEST(DockFolder, PathsAreBuiltFromTheProgramFolder) {
    const DockFolder withSeparator(L"C:\\Apps\\Tessarine\\");
    const DockFolder without(L"C:\\Apps\\Tessarine");
    // A program folder given with or without its last separator comes out the same, so the paths
    // below are checked for one of the two only.
    EXPECT_EQ(without.Program(), withSeparator.Program());
    // Ends with a separator, so a profile's name can be appended directly.
    EXPECT_EQ(withSeparator.Profiles(), L"C:\\Apps\\Tessarine\\profiles\\");
    // A saved file is reached by its literal path: a listed name may be one
    // that Windows would change in a plain path.
    EXPECT_EQ(withSeparator.SavedFile(L"work.", L"DockItems.xml"),
              L"\\\\?\\C:\\Apps\\Tessarine\\profiles\\work.\\DockItems.xml");
    // Live files have fixed names that Windows leaves alone, so their paths carry no "\\?\"
    // prefix.
    EXPECT_EQ(withSeparator.LiveFile(L"Settings.xml"), L"C:\\Apps\\Tessarine\\Settings.xml");
    EXPECT_EQ(withSeparator.DockExecutable(), L"C:\\Apps\\Tessarine\\Tessarine.exe");
}
}  // namespace
