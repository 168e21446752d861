// Copies that fail half-way because the disk is full. The folder lies on a
// small tmpfs that full-disk.sh mounts and names in TPM_FULL_DISK_FOLDER; in
// the ordinary run these tests skip; the script makes them fail where its
// mount was meant to work but was refused.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/UniqueHandle.h"
#include "profiles/AutoBackup.h"
#include "profiles/ProfileBackup.h"
#include "profiles/ProfileOperations.h"
#include "profiles/ProfileSwitch.h"
#include "support/FakeDock.h"
#include "support/KeepFailurePrinter.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"

namespace {
using Lines = std::vector<StatusLine>;

// An unset variable and one set to nothing both come back as an empty string, so callers test only
// for emptiness. The buffer holds the longest value Windows allows, so no second call with a
// larger one is needed.
std::wstring Variable(const wchar_t* name) {
    wchar_t value[32768];
    const DWORD length = ::GetEnvironmentVariableW(name, value, 32768);
    return length ? std::wstring(value, length) : std::wstring();
}

ULONGLONG FreeBytes(const std::wstring& folder) {
    // Starts at zero, so if the query fails the result is 0 and FillLeaving stops at its check for
    // free room.
    ULARGE_INTEGER available{};
    ::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr);
    return available.QuadPart;
}

// Each test writes its files first, then calls FillLeaving, then runs the operation: after the
// fill there is no room left to lay out a set.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring root = Variable(L"TPM_FULL_DISK_FOLDER");
        // The order decides the outcome: a required mount fails the test even when a refusal text
        // is there, a refusal alone skips with that text, and with neither set this is the
        // ordinary run. Each branch leaves SetUp with base_ still empty.
        if (root.empty()) {
            const std::wstring refused = Variable(L"TPM_FULL_DISK_REFUSED");
            if (!Variable(L"TPM_FULL_DISK_REQUIRED").empty()) GTEST_FAIL() << std::string(refused.begin(), refused.end());
            if (!refused.empty()) GTEST_SKIP() << std::string(refused.begin(), refused.end());
            GTEST_SKIP() << "needs the small tmpfs that the test test_profiles_full_disk mounts";
        }
        base_ = root + L"\\";
        dock_ = base_ + L"dock\\";
        filler_ = base_ + L"filler";
        MakeFolder(dock_);
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skipped or failed SetUp too. The paths are empty then,
        // and the deletions below must not run on them.
        if (base_.empty()) return;
        ::DeleteFileW(filler_.c_str());
        RemoveTree(dock_);
    }

    // Fills the disk, then frees about `leave` bytes: less than a big copy
    // needs, so it fails half-way.
    void FillLeaving(DWORD leave, ULONGLONG bigCopy) {
        UniqueFileHandle filler(::CreateFileW(filler_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(filler);
        const std::string chunk(4096, 'f');
        DWORD written = 0;
        // Counts whole chunks only: the first failed or short write ends the loop and is not
        // added, so size never exceeds what the filler really holds.
        LONGLONG size = 0;
        while (::WriteFile(filler.get(), chunk.data(), 4096, &written, nullptr) && written == 4096) size += 4096;
        LARGE_INTEGER end{};
        // With leave at 49152 (48 KiB) and 1048576 bytes written, the filler is cut to 999424. On
        // a disk that took no more than leave, it is cut to nothing.
        end.QuadPart = size > leave ? size - leave : 0;
        ASSERT_TRUE(::SetFilePointerEx(filler.get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(::SetEndOfFile(filler.get()));
        filler.reset();
        const ULONGLONG free = FreeBytes(base_);
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // its body goes on.
        ASSERT_GT(free, 0u) << "the copy must be able to start";
        ASSERT_LT(free, bigCopy) << "the copy must run out of room on the way";
    }

    DockFolder Dock() const { return DockFolder(dock_); }
    std::wstring base_, dock_, filler_;
};

// With 48 KiB free, the 160 KiB copy starts and breaks off. The two differ in letter and length,
// so a half-written or swapped file cannot pass for the old one.
const std::string kOldBig(64 * 1024, 'o');
const std::string kNewBig(160 * 1024, 'n');

// The three files in folder (ending in a separator), DockItems.xml the big one.
void WriteSet(const std::wstring& folder, const std::string& items, const std::string& tag) {
    MakeFolder(folder);
    WriteFileBytes(folder + L"DockItems.xml", items);
    WriteFileBytes(folder + L"DockletsData.xml", FileContent(tag, L"DockletsData.xml"));
    WriteFileBytes(folder + L"Settings.xml", FileContent(tag, L"Settings.xml"));
}

// Maps each path below root to its bytes, with "/" for a folder and "?" for a file that cannot be
// read. Comparing two snapshots thus finds added, missing and changed files alike.
std::map<std::wstring, std::string> Snapshot(const std::wstring& root) {
    std::map<std::wstring, std::string> files;
    for (const std::wstring& entry : TreeListing(root))
        files[entry] = entry.back() == L'\\' ? "/" : ReadFileBytes(root + entry).value_or("?");
    return files;
}

TEST_F(FullDisk, RestoreLeavesTheLiveFileAsItWas) {
    const DockFolder dock = Dock();
    WriteSet(dock.Program(), kOldBig, "live");
    WriteSet(dock.Profile(L"big") + L"\\", kNewBig, "saved");
    const auto before = Snapshot(dock.Program());
    FillLeaving(48 * 1024, kNewBig.size());
    RecordingStatus status;
    EXPECT_FALSE(RestoreProfile(dock, L"big", RestoreScopeOfIndex(1), status));
    ASSERT_FALSE(status.lines.empty());
    EXPECT_EQ(status.lines.front(), Error(L"Restore of DockItems.xml failed!"));
    EXPECT_EQ(ReadFileBytes(dock.LiveFile(L"DockItems.xml")), kOldBig);
    // DockletsData.xml is small and may fit; nothing else may have changed.
    auto after = Snapshot(dock.Program());
    // Erased from both sides, so it may be old or new. Settings.xml stays in the comparison: this
    // restore scope must not touch it.
    after.erase(L"DockletsData.xml");
    auto expected = before;
    expected.erase(L"DockletsData.xml");
    EXPECT_EQ(after, expected) << "no temporary file is left";
}

TEST_F(FullDisk, BackupLeavesTheSavedCopyAsItWas) {
    const DockFolder dock = Dock();
    WriteSet(dock.Program(), kNewBig, "live");
    WriteSet(dock.Profile(L"work") + L"\\", kOldBig, "saved");
    FillLeaving(48 * 1024, kNewBig.size());
    RecordingStatus status;
    BackupProfile(dock, L"work", status);
    ASSERT_FALSE(status.lines.empty());
    EXPECT_EQ(status.lines.front(), Error(L"Backup of DockItems.xml failed!"));
    EXPECT_EQ(ReadFileBytes(dock.SavedFile(L"work", L"DockItems.xml")), kOldBig);
    // The three are the files WriteSet put there; a leftover temporary file would be a fourth.
    EXPECT_EQ(TreeListing(dock.Profile(L"work")).size(), 3u) << "no temporary file is left";
}

TEST_F(FullDisk, AutomaticRunKeepsEveryGeneration) {
    const DockFolder dock = Dock();
    WriteSet(dock.Program(), kNewBig, "live");
    // The character at index 11 is the digit that ends the name, so the big files are filled with
    // '1', '2' and '3', and a generation moved into another's place would show.
    for (const wchar_t* generation : {L"autobackup-1", L"autobackup-2", L"autobackup-3"})
        WriteSet(dock.Profile(generation) + L"\\", std::string(16 * 1024, generation[11]), "old");
    const auto before = Snapshot(dock.Profiles());
    FillLeaving(48 * 1024, kNewBig.size());
    RecordingStatus status;
    FakeDock control(kNeverRunning);
    control.FailOnClose("the automatic run asked the dock to close");
    const AutomaticBackupResult result = RunAutomaticBackup(dock, control, status);
    // A full disk is told as such, also where the write only wrote less
    // than it was given and left no error.
    EXPECT_EQ(result.failures.All(), (std::vector<KeepFailure>{{KeepFailure::Step::FileNotCopied,
                                                                dock.LiveFile(L"DockItems.xml"), ERROR_DISK_FULL}}));
    ASSERT_FALSE(status.lines.empty());
    EXPECT_EQ(status.lines.front(), Error(L"Backup of DockItems.xml failed!"));
    EXPECT_EQ(std::count(status.lines.begin(), status.lines.end(), Success(L"Backup \"autobackup-1\" succeeded.")), 0);
    EXPECT_EQ(Snapshot(dock.Profiles()), before) << "every generation byte for byte, nothing else left";
    // The dock is started once even though the backup failed.
    EXPECT_EQ(control.Starts(), 1);
}

TEST_F(FullDisk, SwitchThatCannotKeepRestoresNothing) {
    const DockFolder dock = Dock();
    WriteSet(dock.Program(), kNewBig, "live");
    WriteSet(dock.Profile(L"work") + L"\\", kOldBig, "work");
    // An earlier kept set is already there, so the snapshot also shows whether the failed attempt
    // damaged it.
    WriteSet(dock.Profile(L"before-switch") + L"\\", std::string(16 * 1024, 'b'), "earlier");
    const auto before = Snapshot(dock.Program());
    FillLeaving(48 * 1024, kNewBig.size());
    RecordingStatus status;
    FakeDock control({.oursRunning = true});  // closes when asked
    EXPECT_EQ(SwitchToProfile(dock, L"work", RestoreScopeOfIndex(2), control, status), SwitchResult::NotKept);
    // Exactly one such line: the live 160 KiB file cannot be kept, and the switch stops there
    // instead of trying again.
    EXPECT_EQ(std::count(status.lines.begin(), status.lines.end(), Error(L"Backup of DockItems.xml failed!")), 1);
    EXPECT_EQ(Snapshot(dock.Program()), before) << "every live and saved file byte for byte, nothing else left";
    // The dock was closed for the switch, so it has to be started again although nothing was
    // restored.
    EXPECT_EQ(control.Starts(), 1);
}
}  // namespace
