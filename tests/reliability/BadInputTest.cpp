// Bad input fed to the real program: profile names that reach the backup by
// paste (the name field's text set whole, past the key filter) and odd
// command lines. Nothing outside one profile folder may be created or
// removed, and every refused name gets its red line.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Text.h"
#include "profiles/DockFolder.h"
#include "reliability/FileGuard.h"
#include "reliability/ProgramRuns.h"
#include "reliability/Tally.h"
#include "support/TempDockFolder.h"

namespace {
using namespace std::chrono_literals;
using Lines = std::vector<std::wstring>;

constexpr wchar_t kRefused[] = L"* Invalid profile name! No Backups done.";

// The folder that holds the dock folder: what a name that climbs out of the
// profiles folder by one or two levels would reach.
std::wstring OuterOf(const TempDockFolder& folder) {
    std::wstring outer = folder.Path().substr(0, folder.Path().size() - 1);
    return outer.substr(0, outer.find_last_of(L'\\') + 1);
}

std::string Printable(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text.substr(0, 40))
        out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\x" + std::to_string(c);
    return text.size() > 40 ? out + "... (" + std::to_string(text.size()) + " characters)" : out;
}

const std::vector<std::wstring> kRefusedNames = {
    // Climbing out, or naming a place elsewhere.
    L".", L"..", L"...", L"..\\x", L"../x", L"..\\..\\x", L"..\\..\\..\\x", L"a\\b", L"a/b", L"\\x", L"/x",
    L"C:x", L"Z:\\tmp\\x", L"\\\\?\\C:\\x", L"\\\\server\\share",
    // Device names, in any case and with an extension.
    L"con", L"CON", L"Nul.txt", L"LPT9", L"lpt1.log", L"CoM3", L"aux", L"PRN", L"nul .x", L"conout$",
    // Wildcards and other characters no file name may hold.
    L"a*", L"a?", L"a|b", L"<a>", L"\"q\"", L"a:b",
    // Trailing blank or dot, blanks only.
    L"name ", L"name.", L"name. ", L" ", L"   ",
    // Control characters.
    L"tab\tx", L"bell\x07", L"esc\x1b", L"del\x7f", L"\x01start",
    // The folders the automatic run keeps for itself.
    L"~autobackup-new", L"~AUTOBACKUP-OLD", L"~autobackup-copy",
    // Too long for the profile's paths.
    std::wstring(240, L'n'), std::wstring(2000, L'l')};

// Odd but harmless: each makes exactly its one profile folder.
const std::vector<std::wstring> kAcceptedNames = {L"a..b", L"conx", L"LPT10", L"com", L"x y", L" lead",
                                                  L"name.with.dots", L"\u00dcn\u00efc\u00f8d\u00e9", L"autobackup-4"};

class BadInput : public testing::Test {
protected:
    void SetUp() override {
        folder_.CopyProgram(L"TessarineProfileManager.exe");
        folder_.CopyProgram(L"Tessarine.exe");
        folder_.WriteLiveFiles("live");
        folder_.WriteProfile(L"keep", "keep");
    }
    void TearDown() override { EndDocksIn(folder_.Path()); }
    Tree Around() const {
        Tree tree = TreeWithBytes(OuterOf(folder_));
        tree.erase(L"dock\\Tessarine.started.txt");
        return tree;
    }
    TempDockFolder folder_;
};

TEST_F(BadInput, PastedNamesAreRefusedWithTheirRedLineAndTouchNothing) {
    ManagerDriver driver(folder_);
    const std::wstring elsewhere = OuterOf(folder_) + L"..\\x";
    for (const std::wstring& name : kRefusedNames) {
        SCOPED_TRACE("name \"" + Printable(name) + "\"");
        ++Tried().badInputsTried;
        const Tree before = Around();
        const size_t from = driver.StatusLines().size();
        BackupThroughWindow(driver, name);
        EXPECT_EQ(driver.StatusLinesSince(from), (Lines{kRefused, L"* 1 Backups loaded."}));
        ExpectOldOrNew(before, Around());
        EXPECT_FALSE(FileExists(elsewhere) || FolderExists(elsewhere));
    }
}

TEST_F(BadInput, OddButHarmlessNamesMakeOnlyTheirOwnProfile) {
    ManagerDriver driver(folder_);
    for (const std::wstring& name : kAcceptedNames) {
        SCOPED_TRACE("name \"" + Printable(name) + "\"");
        ++Tried().badInputsTried;
        const Tree before = Around();
        size_t from = driver.StatusLines().size();
        BackupThroughWindow(driver, name);
        EXPECT_EQ(driver.StatusLinesSince(from), (Lines{L"* Backup \"" + name + L"\" succeeded.", L"* 2 Backups loaded."}));
        AllowedChanges allowed;
        const std::wstring profile = L"dock\\profiles\\" + name + L"\\";
        allowed.newContent[profile] = "";
        for (auto file : kProfileFileSet) allowed.newContent[profile + std::wstring(file)] = FileContent("live", file);
        const Tree after = Around();
        ExpectOldOrNew(before, after, allowed);
        EXPECT_EQ(after.size(), before.size() + 4) << "the profile folder and its three files";

        from = driver.StatusLines().size();
        DeleteThroughWindow(driver, name);
        EXPECT_EQ(driver.StatusLinesSince(from), (Lines{L"* 1 profile deleted", L"* 1 Backups loaded."}));
        EXPECT_EQ(Around(), before);
    }
}

TEST_F(BadInput, EmptyNameMakesNoBackup) {
    ManagerDriver driver(folder_);
    ++Tried().badInputsTried;
    const Tree before = Around();
    const size_t from = driver.StatusLines().size();
    BackupThroughWindow(driver, L"");
    // The window hands no empty name on: the list is only reloaded.
    EXPECT_EQ(driver.StatusLinesSince(from), (Lines{L"* 1 Backups loaded."}));
    EXPECT_EQ(Around(), before);
}

struct CommandLineCase {
    const char* name;
    std::wstring arguments;
    bool automatic;
};

const std::wstring kLongText(30000, L'x');

const std::vector<CommandLineCase> kCommandLines = {
    {"LongArgumentAfterAuto", L"/auto " + kLongText, true},
    {"LongFirstArgument", kLongText, false},
    {"LongQuotedFirstArgument", L"\"" + kLongText + L"\"", false},
    {"AutoInQuotes", L"\"/auto\"", true},
    {"EmptyPairThenAuto", L"\"\" /auto", true},
    {"EmptyPairJoinedToAuto", L"\"\"/auto", true},
    {"QuotesInsideAuto", L"\"/au\"to", true},
    {"LoneOpeningQuote", L"\"/auto", true},
    {"LoneClosingQuote", L"/auto\"", true},
    {"TabsAround", L"\t/auto\t", true},
    {"UpperCase", L"/AUTO", false},
    {"AutoWithSuffix", L"/auto2", false},
    {"AutoSecond", L"x /auto", false},
    {"AutoAndMoreInOneQuote", L"\"/auto x\"", false},
    {"OnlyAQuote", L"\"", false},
    {"TwoEmptyPairs", L"\"\"\"\"", false},
    {"TraversalFirst", L"..\\..\\x /auto", false},
    {"TraversalAfterAuto", L"/auto ..\\..\\x \"", true},
    {"CyrillicA", L"/\u0430uto", false},
    // "/restore" switches only with a name after it; anything else opens
    // the window as before.
    {"RestoreWithoutName", L"/restore", false},
    {"RestoreWithEmptyName", L"/restore \"\"", false},
    {"RestoreInUpperCase", L"/Restore keep", false},
    {"RestoreSecond", L"keep /restore keep", false},
};

class CommandLines : public BadInput, public testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLines, ChooseTheModeAndTouchNothingElse) {
    const CommandLineCase& c = GetParam();
    ++Tried().badInputsTried;
    const Tree before = Around();
    const std::wstring exe = folder_.Path() + L"TessarineProfileManager.exe";
    AllowedChanges allowed;
    if (c.automatic) {
        const AutomaticRun run = RunAutomatic(folder_.Path(), c.arguments);
        EXPECT_EQ(run.exitCode, std::optional<DWORD>(0));
        EXPECT_EQ(run.messageBox, L"");
        EXPECT_TRUE(run.dockStarted);
        allowed.newContent[L"dock\\profiles\\autobackup-1\\"] = "";
        for (auto file : kProfileFileSet)
            allowed.newContent[L"dock\\profiles\\autobackup-1\\" + std::wstring(file)] = FileContent("live", file);
        EXPECT_TRUE(FileExists(folder_.Path() + L"profiles\\autobackup-1\\Settings.xml")) << "no backup was made";
    } else {
        ChildProcess program(exe, c.arguments, folder_.Path());
        HWND main = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            for (HWND window : TopLevelWindowsOf(program.Id(), true))
                if (WindowClass(window) == L"TformManager") main = window;
            return main != nullptr;
        })) << "the main window did not show";
        ManagerDriver::CloseBox(main);
        EXPECT_EQ(program.WaitForExit(15s), std::optional<DWORD>(0));
        EXPECT_TRUE(DocksRunningIn(folder_.Path()).empty());
    }
    ExpectOldOrNew(before, Around(), allowed);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLines, testing::ValuesIn(kCommandLines),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
