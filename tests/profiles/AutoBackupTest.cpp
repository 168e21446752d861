// The automatic backup run against real folders, with a stand-in for the dock.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>

#include "support/LockedFile.h"
#include "profiles/AutoBackup.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"

namespace {
using Lines = std::vector<StatusLine>;
const StatusLine kSucceeded = Success(L"Backup \"autobackup-1\" succeeded.");

// The dock as plain values; remembers what the profiles looked like when it
// was started, to show that the backup came first.
class FakeDock : public DockControl {
public:
    FakeDock(const TempDockFolder& folder, bool running) : folder_(folder), running_(running) {}
    bool IsDockRunning() override { return running_; }
    void StartDock() override {
        ++starts;
        treeAtStart = TreeListing(folder_.Path() + L"profiles");
    }
    int starts = 0;
    std::vector<std::wstring> treeAtStart;

private:
    const TempDockFolder& folder_;
    bool running_;
};

// The whole profiles folder as relative path -> bytes (folders map to "/").
std::map<std::wstring, std::string> Snapshot(const TempDockFolder& folder) {
    std::map<std::wstring, std::string> files;
    const std::wstring root = folder.Path() + L"profiles\\";
    for (const std::wstring& entry : TreeListing(root))
        files[entry] = entry.back() == L'\\' ? "/" : ReadFileBytes(root + entry).value_or("?");
    return files;
}

// What a generation folder holds when it was written from the live files of tag.
std::map<std::wstring, std::string> Generation(const std::wstring& name, const std::string& tag) {
    std::map<std::wstring, std::string> files{{name + L"\\", "/"}};
    for (auto file : kProfileFileSet) files[name + L"\\" + std::wstring(file)] = FileContent(tag, file);
    return files;
}

std::map<std::wstring, std::string> Generations(std::initializer_list<std::pair<std::wstring, std::string>> held) {
    std::map<std::wstring, std::string> files;
    for (const auto& [name, tag] : held) files.merge(Generation(name, tag));
    return files;
}

struct AutoRun {
    Lines lines;
    int starts;
    std::vector<std::wstring> treeAtStart;
};

AutoRun RunAuto(const TempDockFolder& folder, bool dockRunning = false) {
    FakeDock dock(folder, dockRunning);
    RecordingStatus status;
    RunAutomaticBackup(folder.Dock(), dock, status);
    return {status.lines, dock.starts, dock.treeAtStart};
}

TEST(AutomaticBackup, FiveRunsRotateThreeGenerationsWithoutNesting) {
    TempDockFolder folder;
    const std::vector<std::map<std::wstring, std::string>> expected = {
        Generations({{L"autobackup-1", "run1"}}),
        Generations({{L"autobackup-1", "run2"}, {L"autobackup-2", "run1"}}),
        Generations({{L"autobackup-1", "run3"}, {L"autobackup-2", "run2"}, {L"autobackup-3", "run1"}}),
        Generations({{L"autobackup-1", "run4"}, {L"autobackup-2", "run3"}, {L"autobackup-3", "run2"}}),
        Generations({{L"autobackup-1", "run5"}, {L"autobackup-2", "run4"}, {L"autobackup-3", "run3"}}),
    };
    for (size_t run = 0; run < expected.size(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        folder.WriteLiveFiles("run" + std::to_string(run + 1));
        const AutoRun result = RunAuto(folder);
        EXPECT_EQ(result.lines, Lines{kSucceeded});
        EXPECT_EQ(result.starts, 1);
        EXPECT_EQ(Snapshot(folder), expected[run]);
        EXPECT_EQ(result.treeAtStart, TreeListing(folder.Path() + L"profiles")) << "the dock starts after the backup";
    }
}

struct GapCase {
    const char* what;
    std::map<std::wstring, std::string> before;
    std::map<std::wstring, std::string> after;
};

class GenerationGaps : public ::testing::TestWithParam<GapCase> {};

// A generation that does not exist leaves the next one as it was.
TEST_P(GenerationGaps, MissingSourceLeavesItsTargetUntouched) {
    TempDockFolder folder;
    for (const auto& [path, bytes] : GetParam().before) {
        if (bytes == "/")
            MakeFolder(folder.Path() + L"profiles\\" + path);
        else
            WriteFileBytes(folder.Path() + L"profiles\\" + path, bytes);
    }
    folder.WriteLiveFiles("live");
    const AutoRun result = RunAuto(folder);
    EXPECT_EQ(result.lines, Lines{kSucceeded});
    EXPECT_EQ(Snapshot(folder), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GenerationGaps,
    ::testing::Values(
        GapCase{"no first", Generations({{L"autobackup-2", "two"}, {L"autobackup-3", "three"}}),
                Generations({{L"autobackup-1", "live"}, {L"autobackup-2", "two"}, {L"autobackup-3", "two"}})},
        GapCase{"no second", Generations({{L"autobackup-1", "one"}, {L"autobackup-3", "three"}}),
                Generations({{L"autobackup-1", "live"}, {L"autobackup-2", "one"}, {L"autobackup-3", "three"}})},
        GapCase{"only third", Generations({{L"autobackup-3", "three"}}),
                Generations({{L"autobackup-1", "live"}, {L"autobackup-3", "three"}})},
        GapCase{"other profiles stay", Generations({{L"work", "work"}, {L"autobackup-1", "one"}}),
                Generations({{L"work", "work"}, {L"autobackup-1", "live"}, {L"autobackup-2", "one"}})}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(AutomaticBackup, FoldersLeftByAnInterruptedRunAreCleanedUp) {
    TempDockFolder folder;
    folder.WriteProfile(L"autobackup-1", "one");
    folder.WriteProfile(L"~autobackup-new", "partial");
    folder.WriteProfile(L"~autobackup-copy", "partial");
    // Cut off right after the oldest generation was moved aside.
    folder.WriteProfile(L"~autobackup-old", "three");
    folder.WriteLiveFiles("live");
    const AutoRun result = RunAuto(folder);
    EXPECT_EQ(result.lines, Lines{kSucceeded});
    EXPECT_EQ(Snapshot(folder),
              Generations({{L"autobackup-1", "live"}, {L"autobackup-2", "one"}, {L"autobackup-3", "three"}}));
}

TEST(AutomaticBackup, DockRunningShowsOnlyTheMessageAndTouchesNothing) {
    TempDockFolder folder;
    folder.WriteProfile(L"autobackup-1", "one");
    folder.WriteProfile(L"autobackup-2", "two");
    folder.WriteLiveFiles("live");
    const auto before = Snapshot(folder);
    const AutoRun result = RunAuto(folder, true);
    EXPECT_EQ(result.lines, Lines{Message(L"Tessarine is currently running. Please close it, then try again!")});
    EXPECT_EQ(result.starts, 0);
    EXPECT_EQ(Snapshot(folder), before);
}

TEST(AutomaticBackup, FirstRunCreatesTheProfilesFolder) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    const AutoRun result = RunAuto(folder);
    EXPECT_EQ(result.lines, Lines{kSucceeded});
    EXPECT_EQ(Snapshot(folder), Generations({{L"autobackup-1", "live"}}));
    EXPECT_EQ(result.starts, 1);
}

// An incomplete new generation must not push out an old one.
TEST(AutomaticBackup, MissingLiveFileKeepsEveryGenerationAndStillStartsTheDock) {
    TempDockFolder folder;
    folder.WriteProfile(L"autobackup-1", "one");
    folder.WriteProfile(L"autobackup-2", "two");
    folder.WriteProfile(L"autobackup-3", "three");
    folder.WriteLiveFiles("live");
    ::DeleteFileW(folder.Dock().LiveFile(L"DockItems.xml").c_str());
    const auto before = Snapshot(folder);
    const AutoRun result = RunAuto(folder);
    EXPECT_EQ(result.lines, Lines{Error(L"Backup of DockItems.xml failed!")});
    EXPECT_EQ(Snapshot(folder), before);
    EXPECT_EQ(result.starts, 1);
}

TEST(AutomaticBackup, LockedLiveFileKeepsEveryGeneration) {
    TempDockFolder folder;
    folder.WriteProfile(L"autobackup-1", "one");
    folder.WriteProfile(L"autobackup-2", "two");
    folder.WriteLiveFiles("live");
    const auto before = Snapshot(folder);
    {
        LockedFile lock(folder.Dock().LiveFile(L"Settings.xml"));
        const AutoRun result = RunAuto(folder);
        EXPECT_EQ(result.lines, Lines{Error(L"Backup of Settings.xml failed!")});
        EXPECT_EQ(result.starts, 1);
    }
    EXPECT_EQ(Snapshot(folder), before);
}
// The user's own files in the newest generation go along into the new one;
// when one of them cannot be read, no generation moves, so none is lost.
TEST(AutomaticBackup, UsersFilesInTheNewestGenerationComeAlongOrNothingMoves) {
    TempDockFolder folder;
    folder.WriteProfile(L"autobackup-1", "one");
    folder.WriteProfile(L"autobackup-2", "two");
    folder.WriteProfile(L"autobackup-3", "three");
    const std::wstring note = folder.Dock().SavedFile(L"autobackup-1", L"note.txt");
    WriteFileBytes(note, "mine");
    folder.WriteLiveFiles("live");
    const auto before = Snapshot(folder);
    {
        LockedFile lock(note);
        const AutoRun result = RunAuto(folder);
        EXPECT_EQ(result.lines, Lines{Error(L"Backup failed!")});
        EXPECT_EQ(result.starts, 1);
    }
    EXPECT_EQ(Snapshot(folder), before);

    const AutoRun result = RunAuto(folder);
    EXPECT_EQ(result.lines, Lines{kSucceeded});
    auto expected = Generations({{L"autobackup-1", "live"}, {L"autobackup-2", "one"}, {L"autobackup-3", "two"}});
    expected[L"autobackup-1\\note.txt"] = "mine";
    expected[L"autobackup-2\\note.txt"] = "mine";
    EXPECT_EQ(Snapshot(folder), expected);
}
}  // namespace
