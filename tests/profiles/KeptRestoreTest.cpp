// The window's restore from the keep to the dock's start, against real
// folders, with the dock as plain values: what is kept in "before-switch",
// what is restored, the lines the window shows, and the dock started after
// it all.
#include "profiles/KeptRestore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/ProfileName.h"
#include "support/CaseNames.h"
#include "support/FakeDock.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"

namespace {
using Tags = std::vector<std::string>;  // the files' tags, in kProfileFileSet's order
using Lines = std::vector<StatusLine>;
const Tags kLive{"live", "live", "live"};
const Tags kSaved{"saved", "saved", "saved"};
const Tags kEarlier{"earlier", "earlier", "earlier"};
const std::string kNote = "the user's own note";

const StatusLine kKept = Success(L"Tessarine's current files were kept in the profile \"before-switch\".");
const StatusLine kRestored = Success(L"Profile restored.");

void RemoveSaved(const TempDockFolder& folder, std::wstring_view file) {
    ASSERT_TRUE(::DeleteFileW(folder.Dock().SavedFile(L"work", file).c_str()));
}
void WriteLive(const TempDockFolder& folder, std::wstring_view file, const std::string& tag) {
    WriteFileBytes(folder.Dock().LiveFile(file), FileContent(tag, file));
}

// Each scene starts from the live files "live", the profile "work" saved as
// "saved" and an earlier "before-switch" with a note of the user's beside
// the dock's files; the row restores "work".
struct WindowRestoreCase {
    const char* what;
    void (*scene)(const TempDockFolder&);
    int scopeIndex;
    bool startFails;
    KeepResult result;
    Lines lines;
    Tags liveAfter;
    Tags keptAfter;
};

const WindowRestoreCase kCases[] = {
    {"changed live files are kept, then the profile is restored", [](const TempDockFolder&) {}, 2, false,
     KeepResult::Kept, {kKept, kRestored}, kSaved, kLive},
    // A file the profile lacks is one the restore cannot change: a restore
    // that can change nothing keeps nothing, so the earlier "before-switch",
    // which the user may need, stays.
    {"settings only from a profile without them: nothing kept, the red line",
     [](const TempDockFolder& f) { RemoveSaved(f, L"Settings.xml"); }, 0, false, KeepResult::NothingToKeep,
     {Error(L"Restore of Settings.xml failed!")}, kLive, kEarlier},
    {"items only, the docklets missing from the profile and the items the same: nothing kept",
     [](const TempDockFolder& f) {
         RemoveSaved(f, L"DockletsData.xml");
         WriteLive(f, L"DockItems.xml", "saved");
     },
     1, false, KeepResult::NothingToKeep, {Error(L"Restore of DockletsData.xml failed!")},
     Tags({"saved", "live", "live"}), kEarlier},
    // The restore changes the other two: all three live files are kept, and
    // the partial restore says which file did not come back.
    {"the complete profile without its settings: kept, and restored but for them",
     [](const TempDockFolder& f) { RemoveSaved(f, L"Settings.xml"); }, 2, false, KeepResult::Kept,
     {kKept, Error(L"Restore of Settings.xml failed!")}, Tags({"saved", "saved", "live"}), kLive},
    // A file where the keep's working folder would go: nothing can be
    // written there, as on a full disk.
    {"a keep that fails restores nothing and says why",
     [](const TempDockFolder& f) { WriteFileBytes(f.Dock().Profile(kKeepStagingFolderName), "in the way"); }, 2,
     false, KeepResult::Failed,
     {Error(L"Backup of DockItems.xml failed!"), Error(L"Backup of DockletsData.xml failed!"),
      Error(L"Backup of Settings.xml failed!"),
      Error(L"The profile \"work\" was not restored, because Tessarine's current files could not be kept in the "
            L"profile \"before-switch\" first.")},
     kLive, kEarlier},
    // The shell shows no box of its own: the window says it.
    {"a dock that cannot be started: a red line after the restore's", [](const TempDockFolder&) {}, 2, true,
     KeepResult::Kept, {kKept, kRestored, Error(L"Tessarine could not be started. Please start it yourself.")},
     kSaved, kLive},
};

class WindowRestore : public testing::TestWithParam<WindowRestoreCase> {
protected:
    void SetUp() override {
        folder_.WriteLiveFiles("live");
        folder_.WriteProfile(L"work", "saved");
        folder_.WriteProfile(std::wstring(kBeforeSwitchName), "earlier");
        WriteFileBytes(folder_.Dock().Profile(kBeforeSwitchName) + L"\\note.txt", kNote);
    }
    TempDockFolder folder_;
};

TEST_P(WindowRestore, KeepsRestoresTellsAndStartsTheDock) {
    const WindowRestoreCase& c = GetParam();
    c.scene(folder_);
    if (HasFatalFailure()) return;
    const Tree workBefore = TreeWithBytes(folder_.Dock().Profile(L"work"));
    const std::vector<std::wstring> oursBefore = OursLeftIn(folder_.Path());

    FakeDock dock(Docks{.startFails = c.startFails}, &folder_);
    RecordingStatus status;
    const KeepResult result = RestoreAndStartDock(folder_.Dock(), L"work", RestoreScopeOfIndex(c.scopeIndex), dock,
                                                  status);

    EXPECT_EQ(static_cast<int>(result), static_cast<int>(c.result));
    EXPECT_EQ(status.lines, c.lines);
    EXPECT_EQ(folder_.LiveTags(), c.liveAfter);
    EXPECT_EQ(folder_.ProfileTags(std::wstring(kBeforeSwitchName)), c.keptAfter);
    // The user's own file goes along into a new "before-switch", and stays
    // in the earlier one.
    EXPECT_EQ(ReadFileBytes(folder_.Dock().Profile(kBeforeSwitchName) + L"\\note.txt"), kNote);
    EXPECT_EQ(TreeWithBytes(folder_.Dock().Profile(L"work")), workBefore) << "the restored profile changed";
    // Started once, after everything else, whatever the outcome: the user
    // closed the dock for the restore.
    ASSERT_EQ(dock.calls, std::vector<std::string>{"start"});
    EXPECT_EQ(dock.atStarts.front().liveTags, c.liveAfter);
    EXPECT_EQ(OursLeftIn(folder_.Path()), oursBefore) << "a working folder or temporary copy stayed";
}

INSTANTIATE_TEST_SUITE_P(Table, WindowRestore, testing::ValuesIn(kCases), NamedByWhat());
}  // namespace
