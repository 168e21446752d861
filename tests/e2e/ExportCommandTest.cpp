// "/export NAME FILE" through the real program: an archive written with no
// window and no box, by a path from the working folder, and a refusal told
// in one box with its exit code.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/ZipReader.h"
#include "support/RunWatch.h"
#include "support/TempDockFolder.h"

namespace {
TEST(ExportCommand, WritesTheArchiveSilentlyOrRefusesInOneBox) {
    TempDockFolder folder;
    folder.CopyProgram(L"TessarineProfileManager.exe");
    folder.WriteLiveFiles("live");
    folder.WriteProfile(L"work", "work");
    ::CreateDirectoryW((folder.Path() + L"exports").c_str(), nullptr);

    const WindowlessRun exported = RunWithoutWindow(folder.Path(), L"/export work \"exports\\work laptop.zip\"");
    EXPECT_EQ(exported.exitCode, std::optional<DWORD>(0));
    EXPECT_EQ(exported.messages, std::vector<std::wstring>{});
    const ZipReader reader(folder.Path() + L"exports\\work laptop.zip");
    EXPECT_EQ(reader.Fault(), ZipFault::None);
    std::vector<std::wstring> names;
    for (const ZipEntry& entry : reader.Entries()) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"manifest.txt", L"profile/DockItems.xml", L"profile/DockletsData.xml",
                                                L"profile/Settings.xml"}));

    const WindowlessRun refused = RunWithoutWindow(folder.Path(), L"/export home home.zip");
    EXPECT_EQ(refused.exitCode, std::optional<DWORD>(3));
    EXPECT_EQ(refused.messages, std::vector<std::wstring>{L"There is no profile \"home\". Nothing was written."});
    EXPECT_FALSE(FileExists(folder.Path() + L"home.zip"));
}
}  // namespace
