// The automatic backup run against real folders, with a stand-in for the dock.
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "support/LockedFile.h"
#include "common/SystemLibrary.h"
#include "common/Text.h"
#include "profiles/AutoBackup.h"
#include "profiles/Disk.h"
#include "profiles/FolderLock.h"
#include "profiles/ProfileTime.h"
#include "support/Processes.h"
#include "support/CaseNames.h"
#include "support/FakeDock.h"
#include "support/KeepFailurePrinter.h"
#include "support/QuickGiveUp.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"

namespace {
using Lines = std::vector<StatusLine>;
const StatusLine kSucceeded = Success(L"Backup \"autobackup-1\" succeeded.");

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

std::map<std::wstring, std::string> Generations(const std::vector<std::pair<std::wstring, std::string>>& held) {
    std::map<std::wstring, std::string> files;
    for (const auto& [name, tag] : held) files.merge(Generation(name, tag));
    return files;
}

// The names of the generations that exist, newest first.
std::vector<std::wstring> Present(const std::vector<GenerationNow>& generations) {
    std::vector<std::wstring> names;
    for (const GenerationNow& generation : generations)
        if (generation.present) names.push_back(generation.name);
    return names;
}

struct AutoRun {
    Lines lines;
    int starts;
    std::vector<std::wstring> treeAtStart;
    AutomaticBackupResult result;
};

// The dock remembers what the profiles looked like when it was started, to
// show that the backup came first.
AutoRun RunAuto(const TempDockFolder& folder, bool dockRunning = false) {
    FakeDock dock({.oursRunning = dockRunning}, &folder);
    dock.FailOnClose("the automatic run asked the dock to close");
    RecordingStatus status;
    AutomaticBackupResult result = RunAutomaticBackup(folder.Dock(), dock, status);
    return {status.lines, dock.Starts(),
            dock.atStarts.empty() ? std::vector<std::wstring>{} : dock.atStarts.back().profilesTree,
            std::move(result)};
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
        EXPECT_EQ(result.result.ExitCode(), 0);
        EXPECT_EQ(result.result.MessageText(), L"") << "a box after a backup that worked";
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
    NamedByWhat());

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

// A run cut off between two of its renames, laid out as the cut leaves it:
// the new generation "new" complete in the staging folder (hidden, as the
// run keeps it), the oldest under the trash name. The next run finishes the
// interrupted move and then rotates as usual, so the generations hold what
// two whole runs give: no generation that the rotation keeps is lost.
struct CutBetweenRenamesCase {
    const char* what;
    std::vector<std::pair<std::wstring, std::string>> before;
    std::vector<std::pair<std::wstring, std::string>> after;
    const wchar_t* missingFromNew = nullptr;  // a file the cut kept from the new generation
};

const CutBetweenRenamesCase kCutsBetweenRenames[] = {
    {"before the oldest moved aside",
     {{L"autobackup-1", "one"}, {L"autobackup-2", "two"}, {L"autobackup-3", "three"}, {L"~autobackup-new", "new"}},
     {{L"autobackup-1", "live"}, {L"autobackup-2", "one"}, {L"autobackup-3", "two"}}},
    {"after the oldest moved aside",
     {{L"autobackup-1", "one"}, {L"autobackup-2", "two"}, {L"~autobackup-old", "three"}, {L"~autobackup-new", "new"}},
     {{L"autobackup-1", "live"}, {L"autobackup-2", "one"}, {L"autobackup-3", "two"}}},
    {"after autobackup-2 moved on",
     {{L"autobackup-1", "one"}, {L"autobackup-3", "two"}, {L"~autobackup-old", "three"}, {L"~autobackup-new", "new"}},
     {{L"autobackup-1", "live"}, {L"autobackup-2", "one"}, {L"autobackup-3", "two"}}},
    {"after autobackup-1 moved on",
     {{L"autobackup-2", "one"}, {L"autobackup-3", "two"}, {L"~autobackup-old", "three"}, {L"~autobackup-new", "new"}},
     {{L"autobackup-1", "live"}, {L"autobackup-2", "new"}, {L"autobackup-3", "one"}}},
    {"after the new generation took its name",
     {{L"autobackup-1", "new"}, {L"autobackup-2", "one"}, {L"autobackup-3", "two"}, {L"~autobackup-old", "three"}},
     {{L"autobackup-1", "live"}, {L"autobackup-2", "new"}, {L"autobackup-3", "one"}}},
    // Without autobackup-1 the run gives autobackup-3 a copy of autobackup-2.
    {"no autobackup-1, after the oldest moved aside",
     {{L"autobackup-2", "two"}, {L"~autobackup-old", "three"}, {L"~autobackup-copy", "two"},
      {L"~autobackup-new", "new"}},
     {{L"autobackup-1", "live"}, {L"autobackup-2", "new"}, {L"autobackup-3", "two"}}},
    {"no autobackup-1, after the copy took autobackup-3",
     {{L"autobackup-2", "two"}, {L"autobackup-3", "two"}, {L"~autobackup-old", "three"}, {L"~autobackup-new", "new"}},
     {{L"autobackup-1", "live"}, {L"autobackup-2", "new"}, {L"autobackup-3", "two"}}},
    // Cut off while the new generation was still being written: it is no
    // generation, and the rule for a missing autobackup-1 holds.
    {"no autobackup-1, the new generation incomplete",
     {{L"autobackup-2", "two"}, {L"autobackup-3", "three"}, {L"~autobackup-new", "new"}},
     {{L"autobackup-1", "live"}, {L"autobackup-2", "two"}, {L"autobackup-3", "two"}},
     L"Settings.xml"},
};

class CutBetweenRenames : public ::testing::TestWithParam<CutBetweenRenamesCase> {};

TEST_P(CutBetweenRenames, NextRunFinishesTheMoveAndLosesNoGeneration) {
    TempDockFolder folder;
    for (const auto& [name, tag] : GetParam().before) {
        folder.WriteProfile(name, tag);
        if (name.starts_with(L"~")) {
            ASSERT_TRUE(::SetFileAttributesW(folder.Dock().Profile(name).c_str(), FILE_ATTRIBUTE_HIDDEN));
        }
    }
    if (GetParam().missingFromNew) {
        ASSERT_TRUE(::DeleteFileW(folder.Dock().SavedFile(L"~autobackup-new", GetParam().missingFromNew).c_str()));
    }
    folder.WriteLiveFiles("live");
    EXPECT_EQ(RunAuto(folder).lines, Lines{kSucceeded});
    EXPECT_EQ(Snapshot(folder), Generations(GetParam().after));
    for (const auto& [name, tag] : GetParam().after)
        EXPECT_EQ(::GetFileAttributesW(folder.Dock().Profile(name).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u)
            << Utf8FromWide(name) << " is hidden";
}

INSTANTIATE_TEST_SUITE_P(Table, CutBetweenRenames, ::testing::ValuesIn(kCutsBetweenRenames), NamedByWhat());

// Cut off right after the new generation took its name and before it was
// shown again (as an earlier version of the program could be): the next run
// shows every generation, and moves it on with the others.
TEST(AutomaticBackup, AGenerationLeftHiddenIsShownAgain) {
    TempDockFolder folder;
    folder.WriteGenerations({"one", "two", "three"});
    folder.WriteProfile(L"~autobackup-old", "four");
    for (const wchar_t* hidden : {L"autobackup-1", L"~autobackup-old"})
        ASSERT_TRUE(::SetFileAttributesW(folder.Dock().Profile(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN));
    folder.WriteLiveFiles("live");
    EXPECT_EQ(RunAuto(folder).lines, Lines{kSucceeded});
    EXPECT_EQ(Snapshot(folder),
              Generations({{L"autobackup-1", "live"}, {L"autobackup-2", "one"}, {L"autobackup-3", "two"}}));
    for (const wchar_t* generation : {L"autobackup-1", L"autobackup-2", L"autobackup-3"})
        EXPECT_EQ(::GetFileAttributesW(folder.Dock().Profile(generation).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u)
            << Utf8FromWide(generation) << " is hidden";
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
    EXPECT_EQ(result.result.ExitCode(), 0) << "the box has said why nothing was backed up";
    EXPECT_EQ(result.result.MessageText(), L"");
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

// Three generations, a note of the user's in the newest, and the live files.
void WriteThreeGenerationsAndANote(TempDockFolder& folder) {
    folder.WriteGenerations({"one", "two", "three"});
    WriteFileBytes(folder.Dock().SavedFile(L"autobackup-1", L"note.txt"), "mine");
    folder.WriteLiveFiles("live");
}

// A new generation that cannot be made whole must not push out an old one,
// and the dock is started all the same.
enum class Fault { Missing, Locked };

struct IncompleteCase {
    const char* what;
    Fault fault;
    std::wstring file;  // relative to the program folder
    StatusLine line;
    // What the run tells in its box: the step, the file or folder (relative
    // to the program folder) and the error that refused it.
    KeepFailure::Step step;
    std::wstring named;
    DWORD error;
};

const IncompleteCase kIncomplete[] = {
    {"missing live file", Fault::Missing, L"DockItems.xml", Error(L"Backup of DockItems.xml failed!"),
     KeepFailure::Step::FileNotCopied, L"DockItems.xml", ERROR_FILE_NOT_FOUND},
    {"live file the dock holds", Fault::Locked, L"Settings.xml", Error(L"Backup of Settings.xml failed!"),
     KeepFailure::Step::FileNotCopied, L"Settings.xml", ERROR_SHARING_VIOLATION},
    {"user's file held open", Fault::Locked, L"profiles\\autobackup-1\\note.txt", Error(L"Backup failed!"),
     KeepFailure::Step::FolderNotCopied, L"profiles\\autobackup-1", ERROR_SHARING_VIOLATION},
};

class IncompleteGeneration : public ::testing::TestWithParam<IncompleteCase> {};

TEST_P(IncompleteGeneration, KeepsEveryGenerationAndStillStartsTheDock) {
    const IncompleteCase& c = GetParam();
    TempDockFolder folder;
    WriteThreeGenerationsAndANote(folder);
    const std::wstring faulty = folder.Path() + c.file;
    if (c.fault == Fault::Missing) ::DeleteFileW(faulty.c_str());
    const auto before = Snapshot(folder);
    {
        std::unique_ptr<LockedFile> lock;
        if (c.fault == Fault::Locked) lock = std::make_unique<LockedFile>(faulty);
        const QuickGiveUp quickly;
        const AutoRun result = RunAuto(folder);
        EXPECT_EQ(result.lines, Lines{c.line});
        EXPECT_EQ(result.starts, 1);
        EXPECT_EQ(result.result.failures.All(),
                  (std::vector<KeepFailure>{{c.step, folder.Path() + c.named, c.error}}));
        EXPECT_EQ(result.result.ExitCode(), kBackupIncompleteExitCode);
        EXPECT_EQ(Present(result.result.generations),
                  (std::vector<std::wstring>{L"autobackup-1", L"autobackup-2", L"autobackup-3"}));
        EXPECT_FALSE(result.result.changePending);
        EXPECT_EQ(result.result.MessageText(),
                  UnkeptBackupText(result.result.failures.All(), result.result.generations, false));
    }
    EXPECT_EQ(Snapshot(folder), before);
}

INSTANTIATE_TEST_SUITE_P(Table, IncompleteGeneration, ::testing::ValuesIn(kIncomplete), NamedByWhat());

// Every step after a profiles folder that could not be made fails for want
// of it: the folder is the one cause the box tells.
TEST(AutomaticBackup, AFileInThePlaceOfTheProfilesFolderIsTheOneCauseTold) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    const std::wstring profiles = folder.Path() + L"profiles";
    WriteFileBytes(profiles, "a file");
    const QuickGiveUp quickly;
    const AutoRun result = RunAuto(folder);
    EXPECT_EQ(result.starts, 1);
    EXPECT_EQ(result.result.failures.All(),
              (std::vector<KeepFailure>{{KeepFailure::Step::FolderNotMade, profiles, ERROR_ALREADY_EXISTS}}));
    EXPECT_EQ(result.result.ExitCode(), kBackupIncompleteExitCode);
    EXPECT_TRUE(Present(result.result.generations).empty());
    EXPECT_EQ(result.result.MessageText(),
              UnkeptBackupText(result.result.failures.All(), result.result.generations, false));
    EXPECT_EQ(ReadFileBytes(profiles), std::optional<std::string>("a file"));
}

// A generation that Windows will not rename (a file in it held, where
// Windows refuses to rename its folder and Wine does not): the box names the
// generation, never a working folder of ours, and every generation stays.
struct UnmovedCase {
    const char* what;
    std::wstring refusedFrom;  // in "profiles"
    std::wstring named;        // in "profiles"
};

const UnmovedCase kUnmoved[] = {
    {"autobackup-3 into the trash", L"autobackup-3", L"autobackup-3"},
    {"autobackup-2", L"autobackup-2", L"autobackup-2"},
    {"autobackup-1", L"autobackup-1", L"autobackup-1"},
    {"the new generation into autobackup-1", L"~autobackup-new", L"autobackup-1"},
};

class UnmovedGeneration : public ::testing::TestWithParam<UnmovedCase> {};

TEST_P(UnmovedGeneration, IsNamedAndEveryGenerationStays) {
    const UnmovedCase& c = GetParam();
    TempDockFolder folder;
    WriteThreeGenerationsAndANote(folder);
    // Reached by its literal path ("\\?\") or by the plain one.
    const std::wstring refused = LiteralPath(folder.Path() + L"profiles\\" + c.refusedFrom);
    DiskCalls calls = DiskCalls::System();
    calls.moveFile = [&, system = calls.moveFile](const wchar_t* from, const wchar_t* to, DWORD flags) {
        if (::lstrcmpiW(LiteralPath(from).c_str(), refused.c_str()) != 0) return system(from, to, flags);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    };
    const ScopedDiskCalls refusing(std::move(calls));
    const auto before = Snapshot(folder);
    const QuickGiveUp quickly;
    const AutoRun result = RunAuto(folder);
    EXPECT_EQ(result.starts, 1);
    EXPECT_EQ(result.result.failures.All(),
              (std::vector<KeepFailure>{{KeepFailure::Step::FolderNotRenamed, folder.Path() + L"profiles\\" + c.named,
                                         ERROR_ACCESS_DENIED}}));
    EXPECT_EQ(result.result.ExitCode(), kBackupIncompleteExitCode);
    EXPECT_EQ(Snapshot(folder), before);
}

INSTANTIATE_TEST_SUITE_P(Table, UnmovedGeneration, ::testing::ValuesIn(kUnmoved), NamedByWhat());

// The box as the user reads it: each failure in a sentence of its own, then
// what the automatic profiles hold now, as the disk has them.
struct BoxTextCase {
    const char* what;
    std::vector<KeepFailure> failures;
    std::vector<GenerationNow> generations;
    bool changePending;
    std::wstring text;
};

constexpr LCID kEnglishUk = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), SORT_DEFAULT);

// A folder written at this moment of 2026, in UTC.
FILETIME Written(WORD day, WORD hour) {
    const SYSTEMTIME time{2026, 12, 0, day, hour, 0, 0, 0};
    FILETIME written{};
    ::SystemTimeToFileTime(&time, &written);
    return written;
}

const GenerationNow kFirst{L"autobackup-1", true, Written(17, 8)};
const GenerationNow kSecond{L"autobackup-2", true, Written(16, 8)};
const GenerationNow kThird{L"autobackup-3", true, Written(15, 8)};
GenerationNow Missing(const wchar_t* name) { return {name, false}; }

// What the box says of a generation written then, in kEnglishUk.
std::wstring Holds(const GenerationNow& generation) {
    return L"\"" + generation.name + L"\" holds the backup of " + ProfileTimeText(generation.written, kEnglishUk);
}

constexpr wchar_t kCouldNotKeep[] = L"The automatic backup could not keep Tessarine's configuration:\n";
constexpr wchar_t kNow[] = L"\nThe automatic backups now: ";
constexpr wchar_t kNoneYet[] = L"\nThere is no automatic backup yet.";
const std::wstring kAllThree = kNow + Holds(kFirst) + L"; " + Holds(kSecond) + L"; " + Holds(kThird) + L".";

const BoxTextCase kBoxTexts[] = {
    {"a live file held",
     {{KeepFailure::Step::FileNotCopied, L"C:\\Dock\\Settings.xml", ERROR_SHARING_VIOLATION}},
     {kFirst, kSecond, kThird},
     false,
     std::wstring(kCouldNotKeep) + L"The file \"C:\\Dock\\Settings.xml\" could not be copied: another program "
                                   L"holds it open (a virus scanner or a sync client, say)." + kAllThree},
    {"two files on a full disk, first run",
     {{KeepFailure::Step::FileNotCopied, L"C:\\Dock\\DockItems.xml", ERROR_DISK_FULL},
      {KeepFailure::Step::FileNotCopied, L"C:\\Dock\\Settings.xml", ERROR_HANDLE_DISK_FULL}},
     {Missing(L"autobackup-1"), Missing(L"autobackup-2"), Missing(L"autobackup-3")},
     false,
     std::wstring(kCouldNotKeep) + L"The file \"C:\\Dock\\DockItems.xml\" could not be copied: the disk is full.\n"
                                   L"The file \"C:\\Dock\\Settings.xml\" could not be copied: the disk is full." +
         kNoneYet},
    {"a file in the place of the profiles folder",
     {{KeepFailure::Step::FolderNotMade, L"C:\\Dock\\profiles", ERROR_ALREADY_EXISTS}},
     {},
     false,
     std::wstring(kCouldNotKeep) +
         L"The folder \"C:\\Dock\\profiles\" could not be made: a file of that name is in its place." + kNoneYet},
    {"writing refused in the profiles folder",
     {{KeepFailure::Step::NothingWritten, L"C:\\Dock\\profiles", ERROR_ACCESS_DENIED}},
     {kFirst, kSecond, kThird},
     false,
     std::wstring(kCouldNotKeep) + L"Nothing could be written in the folder \"C:\\Dock\\profiles\": Windows refused "
                                   L"access to it: another program may hold it (or a file in it) open, or writing in "
                                   L"that folder is not allowed." + kAllThree},
    {"a folder not copied without a reason",
     {{KeepFailure::Step::FolderNotCopied, L"C:\\Dock\\profiles\\autobackup-1", ERROR_SUCCESS}},
     {kFirst, kSecond, kThird},
     false,
     std::wstring(kCouldNotKeep) + L"The folder \"C:\\Dock\\profiles\\autobackup-1\" could not be copied: Windows "
                                   L"did not say why." + kAllThree},
    {"no step known", {}, {kFirst, Missing(L"autobackup-2"), Missing(L"autobackup-3")}, false,
     std::wstring(kCouldNotKeep) + L"The new backup could not be put in place." + kNow + Holds(kFirst) +
         L"; \"autobackup-2\" is missing; \"autobackup-3\" is missing."},
    // A generation not moved on and its undo refused too: the box says which
    // backup each generation holds now, two of them the same, and that the
    // next run puts the rest back.
    {"a generation not moved on, its undo refused",
     {{KeepFailure::Step::FolderNotRenamed, L"C:\\Dock\\profiles\\autobackup-1", ERROR_WRITE_PROTECT}},
     {Missing(L"autobackup-1"), {L"autobackup-2", true, kFirst.written}, {L"autobackup-3", true, kSecond.written}},
     true,
     std::wstring(kCouldNotKeep) + L"The folder \"C:\\Dock\\profiles\\autobackup-1\" could not be moved on: the "
                                   L"disk is write-protected." + kNow + L"\"autobackup-1\" is missing; " +
         L"\"autobackup-2\" holds the backup of " + ProfileTimeText(kFirst.written, kEnglishUk) + L"; " +
         L"\"autobackup-3\" holds the backup of " + ProfileTimeText(kSecond.written, kEnglishUk) +
         L".\nPart of them waits under a name of this program's own; its next run puts it back."},
    {"an earlier change still waiting",
     {{KeepFailure::Step::EarlierChangePending, L"C:\\Dock\\profiles", ERROR_SUCCESS}},
     {kFirst, kSecond, kThird},
     true,
     std::wstring(kCouldNotKeep) + L"In the folder \"C:\\Dock\\profiles\" an earlier change of the program could not "
                                   L"be finished yet, so nothing was moved on." + kAllThree +
         L"\nPart of them waits under a name of this program's own; its next run puts it back."},
};

class UnkeptBoxText : public ::testing::TestWithParam<BoxTextCase> {};

TEST_P(UnkeptBoxText, SaysWhatWhyAndWhatIsKept) {
    EXPECT_EQ(UnkeptBackupText(GetParam().failures, GetParam().generations, GetParam().changePending, kEnglishUk),
              GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, UnkeptBoxText, ::testing::ValuesIn(kBoxTexts), NamedByWhat());

// An error we have no words of our own for is told by its number and
// Windows' own words, whatever the system's language.
TEST(UnkeptBoxText, AnErrorWithoutWordsOfOursGivesItsNumber) {
    EXPECT_TRUE(WhyRefused(ERROR_CRC).starts_with(L"Windows error 23")) << Utf8FromWide(WhyRefused(ERROR_CRC));
}

// The shell shows no box when it cannot start the dock: the run's own box
// says so, after a backup that was kept too, and the exit code is the
// switch's for a dock that could not be started.
TEST(AutomaticBackup, ADockThatCannotBeStartedIsToldInTheBox) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    FakeDock dock(Docks{.startFails = true});
    RecordingStatus status;
    const AutomaticBackupResult result = RunAutomaticBackup(folder.Dock(), dock, status);
    EXPECT_TRUE(result.kept);
    EXPECT_EQ(result.ExitCode(), kDockNotStartedExitCode);
    EXPECT_EQ(result.MessageText(), L"Tessarine could not be started. Please start it yourself.");
}

// Without the folder's turn the run backs up nothing: at log-in the user's
// dock starts through it, so it starts the dock all the same unless one
// runs, and its one box says why there is no backup and how the dock is.
struct NoTurnRunCase {
    const char* what;
    Docks docks;
    int starts;
    std::wstring dockText;  // what the box says of the dock, after the reason
};

const NoTurnRunCase kNoTurnRuns[] = {
    {"no dock runs", {}, 1, L"\nTessarine has been started all the same."},
    {"the dock runs", {.oursRunning = true}, 0, L""},
    {"the dock cannot be started", {.startFails = true}, 1,
     L"\nTessarine could not be started. Please start it yourself."},
};

class AutomaticRunWithoutTheTurn : public ::testing::TestWithParam<NoTurnRunCase> {};

TEST_P(AutomaticRunWithoutTheTurn, BacksUpNothingAndLeavesADock) {
    TempDockFolder folder;
    folder.WriteGenerations({"gen1", "gen2", "gen3"});
    folder.WriteLiveFiles("live");
    // A folder where the turn's file should be: the turn cannot be had.
    const std::wstring turnFile = FolderTurnFile(folder.Dock());
    MakeFolder(turnFile);
    const auto before = Snapshot(folder);

    FakeDock dock(GetParam().docks);
    dock.FailOnClose("the automatic run asked the dock to close");
    RecordingStatus status;
    const AutomaticBackupResult result = RunAutomaticBackup(folder.Dock(), dock, status);

    EXPECT_EQ(dock.Starts(), GetParam().starts);
    EXPECT_EQ(Snapshot(folder), before) << "something was backed up without the turn";
    EXPECT_EQ(status.lines, Lines{Error(L"Backup not made!")}) << "a box came before the run's own";
    EXPECT_EQ(result.ExitCode(), kNoTurnExitCode);
    EXPECT_EQ(result.MessageText(),
              L"The automatic backup was not made: the Profile Manager could not make sure that no other run of it "
              L"works on this dock's files at the same time. The file " + Quoted(turnFile) +
                  L", which keeps the other runs waiting, could not be made: " + SystemErrorText(ERROR_ACCESS_DENIED) +
                  GetParam().dockText);
}

INSTANTIATE_TEST_SUITE_P(Table, AutomaticRunWithoutTheTurn, ::testing::ValuesIn(kNoTurnRuns), NamedByWhat());

// The user's own files in the newest generation go along into the new one.
TEST(AutomaticBackup, UsersFilesInTheNewestGenerationComeAlong) {
    TempDockFolder folder;
    WriteThreeGenerationsAndANote(folder);
    const AutoRun result = RunAuto(folder);
    EXPECT_EQ(result.lines, Lines{kSucceeded});
    auto expected = Generations({{L"autobackup-1", "live"}, {L"autobackup-2", "one"}, {L"autobackup-3", "two"}});
    expected[L"autobackup-1\\note.txt"] = "mine";
    expected[L"autobackup-2\\note.txt"] = "mine";
    EXPECT_EQ(Snapshot(folder), expected);
}

// Wine cannot make a link to a folder itself (its symbolic-link call does
// nothing), nor remove one, but shows a symbolic link of the system below it
// as Windows shows a link to a folder, a reparse point: under Wine the
// system's own "ln" and "rm" do both. Runs program on paths, each given as
// Wine's path and handed over as the system's; false when this is no Wine or
// the program could not be started. A program of the system below Wine is
// not waited for through its handle: the caller waits for what it does.
bool RunBelowWine(const wchar_t* program, const std::wstring& options, std::initializer_list<std::wstring> paths) {
    using UnixNameOf = char*(CDECL*)(const wchar_t*);
    const auto unixNameOf =
        SystemFunction<UnixNameOf>(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    if (!unixNameOf) return false;
    std::wstring command = options;
    for (const std::wstring& path : paths) {
        char* const unixPath = unixNameOf(path.c_str());
        if (!unixPath) return false;
        command += L" \"" + WideFromUtf8(unixPath) + L"\"";
        ::HeapFree(::GetProcessHeap(), 0, unixPath);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Wine fills in no handles for a program of the system below it: what
    // the structure holds then is not ours to close, and closing it could
    // close one of this test program's own handles, its standard output.
    return ::CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &started) != FALSE;
}

bool IsFolderLink(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Makes link a link to the folder target; true when the link is there.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
    if (!RunBelowWine(L"Z:\\bin\\ln", L"ln -s", {target, link})) {
        constexpr DWORD kFolder = 0x1, kUnprivileged = 0x2;
        ::CreateSymbolicLinkW(link.c_str(), target.c_str(), kFolder | kUnprivileged);
    }
    return WaitUntil([&] { return IsFolderLink(link); });
}

// Removes the link itself, never what it links to, so that the test's folder
// goes with the test: left behind, it would meet a later test program whose
// process id came round to this one's.
bool RemoveFolderLink(const std::wstring& link) {
    if (!RunBelowWine(L"Z:\\bin\\rm", L"rm", {link})) ::RemoveDirectoryW(link.c_str());
    return WaitUntil([&] { return !IsFolderLink(link); });
}

// A link in the newest generation to a folder elsewhere (one above would
// make the copy recurse until every path was too long) is never walked
// through: the new generation takes the user's other files, not the linked
// folder's, and the link itself stays in the generation it was made in.
TEST(AutomaticBackup, ALinkToAFolderIsNotWalkedThrough) {
    TempDockFolder folder;
    WriteThreeGenerationsAndANote(folder);
    const std::wstring elsewhere = folder.Path() + L"elsewhere";
    MakeFolder(elsewhere);
    WriteFileBytes(elsewhere + L"\\theirs.txt", "theirs");
    ASSERT_TRUE(MakeFolderLink(folder.Dock().Profile(L"autobackup-1") + L"\\linked", elsewhere));

    const AutoRun result = RunAuto(folder);
    EXPECT_EQ(result.lines, Lines{kSucceeded});
    EXPECT_EQ(ReadFileBytes(folder.Dock().SavedFile(L"autobackup-1", L"note.txt")), "mine");
    EXPECT_EQ(::GetFileAttributesW((folder.Dock().Profile(L"autobackup-1") + L"\\linked").c_str()),
              INVALID_FILE_ATTRIBUTES)
        << "the linked folder was copied into the new generation";
    const DWORD moved = ::GetFileAttributesW((folder.Dock().Profile(L"autobackup-2") + L"\\linked").c_str());
    EXPECT_TRUE(moved != INVALID_FILE_ATTRIBUTES && (moved & FILE_ATTRIBUTE_REPARSE_POINT))
        << "the link did not move on with its generation";
    EXPECT_EQ(TreeListing(elsewhere), std::vector<std::wstring>{L"theirs.txt"});
    for (const wchar_t* generation : {L"autobackup-1", L"autobackup-2"}) {
        const std::wstring link = folder.Dock().Profile(generation) + L"\\linked";
        if (IsFolderLink(link)) {
            EXPECT_TRUE(RemoveFolderLink(link));
        }
    }
}
}  // namespace
