// What "/restore NAME" and the window's restore button keep in
// "before-switch", with the real program and the stand-in dock: runs of
// switches one after another, with the dock's own changes to its files
// between them, what the list shows afterwards, and the window's lines.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Text.h"
#include "dock/DockDetection.h"
#include "support/CaseNames.h"
#include "support/DockStarts.h"
#include "support/LockedFile.h"
#include "support/ManagerDriver.h"
#include "support/NewProcesses.h"
#include "support/Processes.h"
#include "support/RunWatch.h"
#include "support/StandInDock.h"
#include "support/TempDockFolder.h"
#include "ui/TessarineProfileManager.h"

namespace {
using Tags = std::vector<std::string>;  // the files' tags, in kProfileFileSet's order
const Tags kLive{"live", "live", "live"};
const Tags kChanged{"changed", "changed", "changed"};
const Tags kWork{"work", "work", "work"};
const Tags kGaming{"gaming", "gaming", "gaming"};
const Tags kEarlier{"earlier", "earlier", "earlier"};

const std::wstring kBeforeSwitch = L"before-switch";
const std::string kNote = "the user's own note";

// What is odd about the dock folder when the first switch runs.
enum class Fault {
    None,
    LiveFileMissing,  // DockletsData.xml does not exist
    LiveFileLocked,   // Settings.xml is held open without sharing by another process during the switch
};

struct Step {
    std::wstring arguments;
    std::string dockWrites;  // the tag the dock wrote its files with since the step before; empty: none
    DWORD exitCode;
    Tags liveAfter;
    Tags keptAfter;
    std::wstring message;  // the one message box; empty: none
};

struct KeepCase {
    const char* what;
    bool earlierKept;  // a "before-switch" of tag "earlier" with a note of the user's beside the files
    Fault fault;
    std::vector<Step> steps;
};

const KeepCase kCases[] = {
    {"a switch keeps the live files", false, Fault::None, {{L"/restore work", "", 0, kWork, kLive, L""}}},
    {"a second switch replaces it, one to the profile in place keeps nothing", false, Fault::None,
     {{L"/restore work", "", 0, kWork, kLive, L""},
      {L"/restore gaming", "changed", 0, kGaming, kChanged, L""},
      {L"/restore gaming", "", 0, kGaming, kChanged, L""}}},
    {"switching back puts the first state back and keeps nothing", false, Fault::None,
     {{L"/restore work", "", 0, kWork, kLive, L""}, {L"/restore before-switch", "", 0, kLive, kLive, L""}}},
    {"the user's extra file survives", true, Fault::None, {{L"/restore work", "", 0, kWork, kLive, L""}}},
    {"a live file missing is left out", true, Fault::LiveFileMissing,
     {{L"/restore work", "", 0, kWork, Tags({"live", "", "live"}), L""}}},
    // Held by another program for the whole run: the message says so.
    {"a live file that cannot be read: nothing restored", true, Fault::LiveFileLocked,
     {{L"/restore work", "", 8, kLive, kEarlier,
       L"The profile \"work\" was not restored, because Tessarine's current files could not be kept in the profile "
       L"\"before-switch\" first:\nBackup of Settings.xml failed!\nNothing was restored, and Tessarine has been "
       L"started.\nAnother program (a virus scanner or a sync client, say) kept a file open. Trying again in a "
       L"moment usually works."}}},
};

// The program, the stand-in dock, the live files "live", the profile "work"
// and, when asked, an earlier "before-switch" with the user's note.
void LayOut(TempDockFolder& folder, bool earlierKept) {
    folder.CopyProgram(L"Tessarine.exe");
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "work");
    if (!earlierKept) return;
    folder.WriteProfile(kBeforeSwitch, "earlier");
    WriteFileBytes(folder.Dock().Profile(kBeforeSwitch) + L"\\note.txt", kNote);
}

class KeepBeforeSwitch : public testing::TestWithParam<KeepCase> {
protected:
    void SetUp() override {
        ASSERT_FALSE(IsDockRunning()) << "a Tessarine.exe from elsewhere is running; the test cannot tell its own";
        folder_.CopyProgram(L"TessarineProfileManager.exe");
        LayOut(folder_, GetParam().earlierKept);
        folder_.WriteProfile(L"gaming", "gaming");
        if (GetParam().fault == Fault::LiveFileMissing)
            ::DeleteFileW(folder_.Dock().LiveFile(L"DockletsData.xml").c_str());
        // The user switches while the dock runs.
        ASSERT_TRUE(StartStandInDock(firstDock_, folder_.Path() + L"Tessarine.exe"));
    }
    void TearDown() override { started_.EndAll(); }

    Tags KeptTags() const { return folder_.ProfileTags(kBeforeSwitch); }

    NewProcessesEnder started_{{L"Tessarine.exe", L"TessarineProfileManager.exe"}};
    TempDockFolder folder_;
    std::unique_ptr<ChildProcess> firstDock_;
};

TEST_P(KeepBeforeSwitch, KeepsWhatTheSwitchReplaces) {
    const KeepCase& c = GetParam();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + Utf8FromWide(step.arguments));
        if (!step.dockWrites.empty()) folder_.WriteLiveFiles(step.dockWrites);
        const size_t startsBefore = DockStarts(folder_.Path()).size();
        const Tree profilesBefore = TreeWithBytes(folder_.Dock().Profiles());

        WindowlessRun run;
        {
            std::unique_ptr<LockedFile> lock;
            if (c.fault == Fault::LiveFileLocked)
                lock = std::make_unique<LockedFile>(folder_.Dock().LiveFile(L"Settings.xml"));
            run = RunWithoutWindow(folder_.Path(), step.arguments);
        }

        ASSERT_TRUE(run.exitCode.has_value()) << "the program did not end by itself";
        EXPECT_EQ(*run.exitCode, step.exitCode);
        EXPECT_EQ(run.messages,
                  step.message.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{step.message});
        EXPECT_EQ(folder_.LiveTags(), step.liveAfter);
        EXPECT_EQ(KeptTags(), step.keptAfter);
        if (step.exitCode == 8) {
            EXPECT_EQ(TreeWithBytes(folder_.Dock().Profiles()), profilesBefore) << "a profile changed";
        }
        if (c.earlierKept) {
            EXPECT_EQ(ReadFileBytes(folder_.Dock().Profile(kBeforeSwitch) + L"\\note.txt"), kNote)
                << "the note is lost";
        }
        for (const std::wstring& entry : TreeListing(folder_.Path()))
            EXPECT_TRUE(entry.find(L'~') == std::wstring::npos) << "left behind: " << Utf8FromWide(entry);

        // The dock is started again, once, whatever the outcome.
        ASSERT_TRUE(WaitUntil([&] { return DockStarts(folder_.Path()).size() == startsBefore + 1; }))
            << "the dock was not started";
        EXPECT_TRUE(WaitUntil([&] { return DocksRunningIn(folder_.Path()).size() == 1; })) << "not one dock runs";
    }

    // The window lists the kept profile like any other (it starts only
    // while the dock is closed).
    EndDocksIn(folder_.Path());
    ManagerDriver driver(folder_);
    EXPECT_NE(ManagerDriver::IndexOf(driver.MainControl(TformManager::ControlId::idListBox1), kBeforeSwitch), -1);
}

INSTANTIATE_TEST_SUITE_P(Table, KeepBeforeSwitch, testing::ValuesIn(kCases), NamedByWhat());

// The window's restore keeps by the same rules, and says so in its pane.
using Lines = std::vector<std::wstring>;
using Id = TformManager::ControlId;

const std::wstring kKeptLine = L"* Tessarine's current files were kept in the profile \"before-switch\".";
const std::wstring kRestoredLine = L"* Profile restored.";

void NoScene(TempDockFolder&) {}

struct WindowKeepCase {
    const char* what;
    bool earlierKept;  // a "before-switch" of tag "earlier" with a note of the user's beside the files
    void (*scene)(TempDockFolder&);
    std::wstring name;
    int radioIndex;
    Lines lines;  // the pane's lines the restore wrote
    Tags liveAfter;
    Tags keptAfter;
};

const WindowKeepCase kWindowCases[] = {
    {"the first keep makes before-switch and the list shows it", false, NoScene, L"work", 2,
     {kKeptLine, kRestoredLine}, kWork, kLive},
    {"it replaces the earlier one and the user's note goes along", true, NoScene, L"work", 2,
     {kKeptLine, kRestoredLine}, kWork, kLive},
    // Only the files the restore overwrites are compared; once kept, all
    // three go, as the switch keeps them.
    {"items only: all three live files kept", true,
     [](TempDockFolder& f) { WriteFileBytes(f.Dock().LiveFile(L"Settings.xml"), FileContent("work", L"Settings.xml")); },
     L"work", 1, {kKeptLine, kRestoredLine}, kWork, Tags({"live", "live", "work"})},
    {"settings only, the live settings hold the profile's already: nothing kept", true,
     [](TempDockFolder& f) { WriteFileBytes(f.Dock().LiveFile(L"Settings.xml"), FileContent("work", L"Settings.xml")); },
     L"work", 0, {kRestoredLine}, Tags({"live", "live", "work"}), kEarlier},
    {"a restore of before-switch itself keeps nothing new", true, NoScene, L"before-switch", 2, {kRestoredLine},
     kEarlier, kEarlier},
    // A file where the keep's working folder would go: nothing can be
    // written there, as on a full disk.
    {"a keep that fails restores nothing and says why", true,
     [](TempDockFolder& f) { WriteFileBytes(f.Dock().Profile(L"~before-switch-new"), "in the way"); }, L"work", 2,
     {L"* Backup of DockItems.xml failed!", L"* Backup of DockletsData.xml failed!",
      L"* Backup of Settings.xml failed!",
      L"* The profile \"work\" was not restored, because Tessarine's current files could not be kept in the "
      L"profile \"before-switch\" first."},
     kLive, kEarlier},
    // A file the profile lacks is one the restore cannot change: with
    // nothing it can change, nothing is kept, and the earlier one stays.
    {"settings only from a profile without them: nothing kept, the red line", true,
     [](TempDockFolder& f) { ASSERT_TRUE(::DeleteFileW(f.Dock().SavedFile(L"work", L"Settings.xml").c_str())); },
     L"work", 0, {L"* Restore of Settings.xml failed!"}, kLive, kEarlier},
};

class WindowsRestoreKeeps : public testing::TestWithParam<WindowKeepCase> {
protected:
    void SetUp() override {
        ASSERT_FALSE(IsDockRunning()) << "a Tessarine.exe from elsewhere is running; the test cannot tell its own";
        folder_.CopyProgram(L"TessarineProfileManager.exe");
        LayOut(folder_, GetParam().earlierKept);
        GetParam().scene(folder_);
    }

    NewProcessesEnder started_{{L"Tessarine.exe"}};
    TempDockFolder folder_;
};

TEST_P(WindowsRestoreKeeps, KeepsWhatTheRestoreReplacesBeforeItCopiesAnything) {
    const WindowKeepCase& c = GetParam();
    const Tree profilesBefore = TreeWithBytes(folder_.Dock().Profiles());
    ManagerDriver driver(folder_);
    HWND list = driver.MainControl(Id::idListBox1);
    ManagerDriver::ClickAndWait(driver.MainControl(Id::idRadio0 + c.radioIndex));
    ManagerDriver::SelectItem(list, ManagerDriver::IndexOf(list, c.name));
    const size_t linesBefore = driver.StatusLines().size();
    ManagerDriver::ClickAndWait(driver.MainControl(Id::idBtRestore));

    EXPECT_EQ(driver.StatusLinesSince(linesBefore), c.lines);
    EXPECT_EQ(folder_.LiveTags(), c.liveAfter);
    EXPECT_EQ(folder_.ProfileTags(kBeforeSwitch), c.keptAfter);
    if (c.earlierKept) {
        EXPECT_EQ(ReadFileBytes(folder_.Dock().Profile(kBeforeSwitch) + L"\\note.txt"), kNote) << "the note is lost";
    }
    if (c.lines.back() != kRestoredLine) {
        EXPECT_EQ(TreeWithBytes(folder_.Dock().Profiles()), profilesBefore) << "a profile changed";
    } else {
        for (const std::wstring& entry : TreeListing(folder_.Path()))
            EXPECT_TRUE(entry.find(L'~') == std::wstring::npos) << "left behind: " << Utf8FromWide(entry);
    }
    // The kept profile can be restored at once: the list shows it, and the
    // restored profile stays selected.
    EXPECT_EQ(ManagerDriver::IndexOf(list, kBeforeSwitch) != -1, !c.keptAfter.empty());
    const int selected = ManagerDriver::SelectedIndex(list);
    ASSERT_NE(selected, -1) << "the selection is lost";
    EXPECT_EQ(ManagerDriver::ListItems(list)[static_cast<size_t>(selected)], c.name);
    // As after a restore that failed, the dock the user closed for it is
    // started again, once.
    EXPECT_TRUE(WaitUntil([&] { return DockStarts(folder_.Path()).size() == 1; })) << "the dock was not started";
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsRestoreKeeps, testing::ValuesIn(kWindowCases), NamedByWhat());
}  // namespace
