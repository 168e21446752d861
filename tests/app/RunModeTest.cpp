// The rules of start-up that are plain functions of text.
#include <gtest/gtest.h>

#include "common/CommandLine.h"
#include "common/RunMode.h"
#include "common/Text.h"
#include "support/CaseNames.h"
#include "support/RestoreCommandPrinter.h"
#include "win/AppTitle.h"

namespace {
// One row: a whole command line with the program's own name in front, the argument that should
// come first after that name (empty when there is none), and whether the line starts the automatic
// mode.
struct ModeCase {
    const wchar_t* commandLine;
    const wchar_t* firstArgument;
    bool autoMode;
};

// Quotes are taken away before the word is compared, so /au"to" reads as /auto, while "/auto x" in
// quotes stays one argument and does not match. Empty pairs count for nothing: after "" or """"
// the next word, /auto, is still the first argument. A quote left open runs to the end of the
// line.
const ModeCase kModeCases[] = {
    {L"\"C:\\Dock\\TessarineProfileManager.exe\"", L"", false},
    {L"\"C:\\Dock\\TessarineProfileManager.exe\" /auto", L"/auto", true},
    {L"\"C:\\Dock\\TessarineProfileManager.exe\" /auto x", L"/auto", true},
    {L"\"C:\\Dock\\TessarineProfileManager.exe\" \"\" /auto", L"/auto", true},
    {L"\"C:\\Dock\\TessarineProfileManager.exe\" \"/auto\"", L"/auto", true},
    {L"\"C:\\Dock\\TessarineProfileManager.exe\" /Auto", L"/Auto", false},
    {L"\"C:\\Dock\\TessarineProfileManager.exe\" /AUTO", L"/AUTO", false},
    {L"\"C:\\Dock\\TessarineProfileManager.exe\" /auto2", L"/auto2", false},
    {L"\"C:\\Dock\\TessarineProfileManager.exe\" x /auto", L"x", false},
    {L"C:\\Dock\\TessarineProfileManager.exe /auto", L"/auto", true},
    {L"\"C:\\My Dock\\TessarineProfileManager.exe\"\t/auto", L"/auto", true},
    {L"\"C:\\My Dock\\TessarineProfileManager.exe\"   ", L"", false},
    {L"\"C:\\Dock\\TessarineProfileManager.exe\" \"\"\"\" /auto", L"/auto", true},
    {L"\"C:\\Dock\\TessarineProfileManager.exe\" /au\"to\"", L"/auto", true},
    {L"\"C:\\Dock\\TessarineProfileManager.exe\" \"/auto x\"", L"/auto x", false},
    {L"\"C:\\Dock\\TessarineProfileManager.exe\" \"/auto", L"/auto", true},
    {L"", L"", false},
};

class RunModeRule : public testing::TestWithParam<ModeCase> {};

// Both answers come from one split list, so a row such as "x /auto" shows that a later /auto does
// not switch the mode.
TEST_P(RunModeRule, FirstArgumentDecidesTheMode) {
    const ModeCase& c = GetParam();
    const auto arguments = SplitArguments(c.commandLine);
    EXPECT_EQ(FirstArgument(arguments), c.firstArgument);
    EXPECT_EQ(IsAutoMode(arguments), c.autoMode);
}

// These rows carry no text of their own, so googletest numbers them by position; a row put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(CommandLines, RunModeRule, testing::ValuesIn(kModeCases));

struct RestoreCase {
    // Goes into the test's name through NamedByWhat; googletest wants the names within a suite to
    // differ, so no two rows should share a text.
    const char* what;
    const wchar_t* commandLine;
    // Empty in two ways: nullopt means the line is no restore command at all, while a
    // RestoreCommand whose second member is nullopt is one whose options were not understood.
    std::optional<RestoreCommand> expected;
};

// The second member is 0 for /settings, 1 for /items and 2 when nothing follows the name. More
// than one argument after the name leaves it empty even if each is a known option, as "/items
// /settings" shows.
const RestoreCase kRestoreCases[] = {
    {"a name: the complete profile", L"p.exe /restore work", RestoreCommand{L"work", 2}},
    {"settings only", L"p.exe /restore work /settings", RestoreCommand{L"work", 0}},
    {"items and docklets only", L"p.exe /restore work /items", RestoreCommand{L"work", 1}},
    {"a quoted name with blanks", L"p.exe /restore \"Work laptop\" /items", RestoreCommand{L"Work laptop", 1}},
    {"non-ASCII letters", L"p.exe /restore \u00C6r\u00F8-\u041F\u0440\u043E",
     RestoreCommand{L"\u00C6r\u00F8-\u041F\u0440\u043E", 2}},
    {"a name that climbs out is the flow's to refuse", L"p.exe /restore ..\\x", RestoreCommand{L"..\\x", 2}},
    {"an unknown option", L"p.exe /restore work /all", RestoreCommand{L"work", std::nullopt}},
    {"options are case-sensitive", L"p.exe /restore work /Settings", RestoreCommand{L"work", std::nullopt}},
    {"a fourth argument", L"p.exe /restore work /settings x", RestoreCommand{L"work", std::nullopt}},
    {"a fourth argument after the name", L"p.exe /restore work x", RestoreCommand{L"work", std::nullopt}},
    {"two options", L"p.exe /restore work /items /settings", RestoreCommand{L"work", std::nullopt}},
    {"an option in place of the name is a name", L"p.exe /restore /items", RestoreCommand{L"/items", 2}},
    {"no name: the window", L"p.exe /restore", std::nullopt},
    {"an empty name is skipped: the window", L"p.exe /restore \"\"", std::nullopt},
    {"upper case: the window", L"p.exe /Restore work", std::nullopt},
    {"second argument: the window", L"p.exe work /restore work", std::nullopt},
    {"auto: not a restore", L"p.exe /auto /restore work", std::nullopt},
    {"no arguments", L"p.exe", std::nullopt},
};

class RestoreCommandRule : public testing::TestWithParam<RestoreCase> {};

// Compares the whole optional, so a missing command and a command without an index cannot pass for
// each other.
TEST_P(RestoreCommandRule, ReadsTheNameAndTheScopeIndex) {
    const auto arguments = SplitArguments(GetParam().commandLine);
    EXPECT_EQ(RestoreCommandOf(arguments), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, RestoreCommandRule, testing::ValuesIn(kRestoreCases), NamedByWhat());

struct ExportCase {
    const char* what;
    const wchar_t* commandLine;
    // The last member is true only when exactly a name and a file follow /export; with a further
    // argument both texts are kept and it turns false. With fewer than two there is no command.
    std::optional<ExportCommand> expected;
};

const ExportCase kExportCases[] = {
    {"a name and a file", L"p.exe /export work work.zip", ExportCommand{L"work", L"work.zip", true}},
    {"quoted, with blanks", L"p.exe /export \"Work laptop\" \"C:\\My zips\\w.zip\"",
     ExportCommand{L"Work laptop", L"C:\\My zips\\w.zip", true}},
    {"a third argument", L"p.exe /export work w.zip /items", ExportCommand{L"work", L"w.zip", false}},
    {"an empty pair is skipped", L"p.exe /export \"\" work w.zip", ExportCommand{L"work", L"w.zip", true}},
    {"no file: the window", L"p.exe /export work", std::nullopt},
    {"upper case: the window", L"p.exe /Export work w.zip", std::nullopt},
    {"second argument: the window", L"p.exe work /export work w.zip", std::nullopt},
};

class ExportCommandRule : public testing::TestWithParam<ExportCase> {};

TEST_P(ExportCommandRule, ReadsTheNameAndTheFile) {
    EXPECT_EQ(ExportCommandOf(SplitArguments(GetParam().commandLine)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ExportCommandRule, testing::ValuesIn(kExportCases), NamedByWhat());

// Control characters separate arguments as blanks do. The blank after \x1f also ends that escape:
// without it the f of "four" would be read as one more hex digit.
TEST(SplitArguments, QuotesGroupAndVanishEmptyPairsAreSkipped) {
    const std::vector<std::wstring> expected = {L"C:\\a b\\p.exe", L"one", L"two three", L"four"};
    EXPECT_EQ(SplitArguments(L"  \"C:\\a b\\p.exe\" one \"\" \"two three\"\x01\x1f four  "), expected);
}

// The line is 11 + 4000 * 6 = 24011 characters long. The count is the program, /auto and 4000
// quoted pairs; if the quotes did not group, each pair would count twice and give 8002.
TEST(SplitArguments, VeryLongCommandLineKeepsItsFirstArgument) {
    std::wstring line = L"p.exe /auto";
    for (int i = 0; i < 4000; ++i) line += L" \"x y\"";
    EXPECT_TRUE(IsAutoMode(SplitArguments(line)));
    EXPECT_EQ(SplitArguments(line).size(), 4002u);
}

struct TitleCase {
    const wchar_t* path;
    const wchar_t* title;
};

// The cut is made in the file name alone, so the full stop in Dock.d does not matter. The first
// character keeps its case (tpm stays tpm, ABC becomes Abc), and a name that starts with a full
// stop leaves an empty title.
TEST(ApplicationTitle, FileNameCutAtFirstFullStopRestInLowerCase) {
    const TitleCase cases[] = {
        {L"C:\\Dock\\TessarineProfileManager.exe", L"Tessarineprofilemanager"},
        {L"C:\\Dock.d\\My.Tool.exe", L"My"},
        {L"C:\\Dock\\tpm.EXE", L"tpm"},
        {L"C:\\Dock\\ABC", L"Abc"},
        {L"C:\\Ærø Док\\ÆRØ.exe", L"Ærø"},
        {L"C:\\Dock\\.hidden.exe", L""},
    };
    // The path tells which row failed, since all rows run inside one test.
    for (const TitleCase& c : cases) EXPECT_EQ(ApplicationTitle(c.path), c.title) << testing::PrintToString(c.path);
}

// Only the last character decides, by its code against that of '.' (0x2E): '5' (0x35) and the
// backslash (0x5C) get a full stop, '-' (0x2D) and '!' (0x21) do not. An empty text has no last
// character and stays empty.
TEST(ErrorBoxText, FullStopAddedOnlyAfterCharactersAboveIt) {
    EXPECT_EQ(ErrorBoxText(L"Access denied"), L"Access denied.");
    EXPECT_EQ(ErrorBoxText(L"Done."), L"Done.");
    EXPECT_EQ(ErrorBoxText(L"Really!"), L"Really!");   // '!' is below '.'
    EXPECT_EQ(ErrorBoxText(L"Path C:\\x\\"), L"Path C:\\x\\.");
    EXPECT_EQ(ErrorBoxText(L"Count 5"), L"Count 5.");
    EXPECT_EQ(ErrorBoxText(L"what-"), L"what-");       // '-' is below '.'
    EXPECT_EQ(ErrorBoxText(L""), L"");
}
}  // namespace
