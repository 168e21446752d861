// Long runs of the real program: hundreds of automatic runs in a row, and
// thousands of backups and deletes through the real window in one session.
// Nothing may pile up on disk, and the program's memory may not grow
// without bound.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "profiles/DockFolder.h"
#include "reliability/FileGuard.h"
#include "reliability/ProgramRuns.h"
#include "reliability/Tally.h"
#include "support/TempDockFolder.h"
#include "ui/TessarineProfileManager.h"

namespace {
constexpr int kAutomaticRuns = 300;
// One backup and one delete per cycle: 2,000 window operations.
constexpr int kWindowCycles = 1000;

// The live files of run n: each file names the run, and DockItems.xml
// changes its size from run to run as a user's dock does.
std::map<std::wstring, std::string> LiveSetOfRun(int run) {
    std::map<std::wstring, std::string> files;
    const std::string tag = "run " + std::to_string(run);
    for (auto file : kProfileFileSet) files[std::wstring(file)] = FileContent(tag, file);
    files[L"DockItems.xml"] += std::string(static_cast<size_t>(run % 7) * 1000, 'i');
    return files;
}

ULONGLONG TotalBytes(const Tree& tree) {
    ULONGLONG total = 0;
    for (const auto& [entry, bytes] : tree) total += bytes.size();
    return total;
}

TEST(LongRuns, HundredsOfAutomaticRunsKeepExactlyTheLastThreeGenerations) {
    TempDockFolder folder;
    folder.CopyProgram(L"TessarineProfileManager.exe");
    folder.CopyProgram(L"Tessarine.exe");
    const std::wstring profiles = folder.Path() + L"profiles\\";
    ULONGLONG largestSet = 0;
    for (int run = 1; run <= kAutomaticRuns; ++run) {
        const auto live = LiveSetOfRun(run);
        ULONGLONG setBytes = 0;
        for (const auto& [file, bytes] : live) {
            WriteFileBytes(folder.Path() + file, bytes);
            setBytes += bytes.size();
        }
        largestSet = std::max(largestSet, setBytes);
        const AutomaticRun result = RunAutomatic(folder.Path());
        ASSERT_EQ(result.exitCode, std::optional<DWORD>(0)) << "run " << run;
        ASSERT_EQ(result.messageBox, L"") << "run " << run;
        ASSERT_TRUE(result.dockStarted) << "run " << run;

        // Every run leaves the same shape: at most three generation folders
        // with their three files, nothing nested, nothing of ours left over,
        // and no more bytes than three sets of live files.
        const Tree tree = TreeWithBytes(profiles);
        ASSERT_EQ(tree.size(), static_cast<size_t>(std::min(run, 3) * 4)) << "run " << run;
        ASSERT_LE(TotalBytes(tree), 3 * largestSet) << "run " << run;
    }

    const Tree tree = TreeWithBytes(profiles);
    for (int generation = 1; generation <= 3; ++generation) {
        const std::wstring name = L"autobackup-" + std::to_wstring(generation) + L"\\";
        EXPECT_TRUE(tree.count(name)) << generation;
        for (const auto& [file, bytes] : LiveSetOfRun(kAutomaticRuns + 1 - generation)) {
            const auto saved = tree.find(name + file);
            if (saved == tree.end() || saved->second != bytes) {
                ADD_FAILURE() << "autobackup-" << generation << " does not hold run "
                              << kAutomaticRuns + 1 - generation;
                ++Tried().filesLost;
            }
        }
    }
}

struct Memory {
    SIZE_T workingSet = 0;
    SIZE_T privateBytes = 0;
};

Memory MemoryOf(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    Memory memory;
    if (::GetProcessMemoryInfo(process, &counters, sizeof counters)) {
        memory.workingSet = counters.WorkingSetSize;
        // The commit charge of the process: its private bytes.
        memory.privateBytes = counters.PagefileUsage;
    }
    return memory;
}

TEST(LongRuns, ThousandsOfBackupsAndDeletesInOneSessionKeepWorkingInBoundedMemory) {
    TempDockFolder folder;
    folder.CopyProgram(L"TessarineProfileManager.exe");
    folder.CopyProgram(L"Tessarine.exe");
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"keep", "keep");
    ManagerDriver driver(folder);
    const std::wstring profiles = folder.Path() + L"profiles\\";
    HWND pane = driver.MainControl(TformManager::idRichEdit1);

    constexpr int kWarmUp = 100;
    Memory warm, end;
    for (int cycle = 1; cycle <= kWindowCycles; ++cycle) {
        const std::wstring name = L"soak" + std::to_wstring(cycle % 10);
        BackupThroughWindow(driver, name);
        ASSERT_EQ(ReadFileBytes(profiles + name + L"\\Settings.xml"), FileContent("live", L"Settings.xml"))
            << "backup " << cycle << " was not made";
        DeleteThroughWindow(driver, name);
        ASSERT_FALSE(FolderExists(profiles + name)) << "delete " << cycle << " did not remove the profile";
        if (cycle % 250 == 0) {  // before the pane is emptied
            const std::vector<std::wstring> lines = driver.StatusLines();
            ASSERT_GE(lines.size(), 4u);
            EXPECT_EQ(std::vector<std::wstring>(lines.end() - 4, lines.end()),
                      (std::vector<std::wstring>{L"* Backup \"" + name + L"\" succeeded.", L"* 2 Backups loaded.",
                                                 L"* 1 profile deleted", L"* 1 Backups loaded."}))
                << "after cycle " << cycle;
        }
        // The pane keeps every line by design, and Wine's rich edit spends
        // some 5 KiB on each: far more than the operations themselves keep.
        // Emptied now and then, it no longer hides a leak of theirs.
        if (cycle % 50 == 0) ::SendMessageW(pane, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        // Each delete goes to the tests' Recycle Bin, where Wine looks for a
        // free name among all it holds: emptied now and then, as a user
        // would, it does not slow the cycles down.
        if (cycle % 50 == 0) EmptyTestTrash();
        if (cycle == kWarmUp) warm = MemoryOf(driver.Process().Handle());
    }
    end = MemoryOf(driver.Process().Handle());
    ASSERT_NE(warm.privateBytes, 0u) << "the program's memory could not be read";

    // Measured here, the operations keep well under 1 KiB per cycle; a
    // leak of a handle, a list or a buffer per operation shows as more. The
    // bound is generous: 4 KiB per cycle after the warm-up.
    const SIZE_T allowed = static_cast<SIZE_T>(kWindowCycles - kWarmUp) * 4 * 1024;
    RecordProperty("privateBytesAfterWarmUp", std::to_string(warm.privateBytes));
    RecordProperty("privateBytesAtEnd", std::to_string(end.privateBytes));
    std::printf("Memory of the program after %d and %d cycles: private %zu KiB -> %zu KiB, working set %zu KiB -> %zu KiB\n",
                kWarmUp, kWindowCycles, warm.privateBytes / 1024, end.privateBytes / 1024, warm.workingSet / 1024,
                end.workingSet / 1024);
    EXPECT_LE(end.privateBytes, warm.privateBytes + allowed);
    EXPECT_LE(end.workingSet, warm.workingSet + allowed);

    // Still working: the list shows what is there, and one more backup and
    // restore go through.
    EXPECT_EQ(ManagerDriver::ListItems(driver.MainControl(TformManager::idListBox1)),
              std::vector<std::wstring>{L"keep"});
    BackupThroughWindow(driver, L"last");
    RestoreThroughWindow(driver, L"keep", 2);
    EXPECT_EQ(driver.StatusLines().back(), L"* Profile restored.");
    for (auto file : kProfileFileSet) {
        EXPECT_EQ(ReadFileBytes(profiles + L"last\\" + std::wstring(file)), FileContent("live", file));
        EXPECT_EQ(ReadFileBytes(folder.Path() + std::wstring(file)), FileContent("keep", file));
    }
}
}  // namespace
