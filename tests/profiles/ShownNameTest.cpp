// How a line or a message box names a profile, a shortcut or what the user
// typed: whole up to 60 characters, cut there with "..." beyond, counted as
// the user sees them.
#include <gtest/gtest.h>

#include <string>

#include "common/Text.h"
#include "support/CaseNames.h"

namespace {
// One character the user sees that Windows keeps as a surrogate pair.
const std::wstring kPair = L"\U0001F600";
const std::wstring kCut = L"...";

std::wstring Letters(std::size_t count) { return std::wstring(count, L'n'); }

std::wstring Pairs(std::size_t count) {
    std::wstring text;
    for (std::size_t i = 0; i < count; ++i) text += kPair;
    return text;
}

struct ShownCase {
    const char* what;
    std::wstring name;
    std::wstring shown;
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.what; }

const ShownCase kShownCases[] = {
    {"empty", L"", L""},
    {"59 characters", Letters(59), Letters(59)},
    {"60 characters", Letters(60), Letters(60)},
    {"61 characters", Letters(61), Letters(60) + kCut},
    {"10000 characters", Letters(10000), Letters(60) + kCut},
    {"a pair as the 60th character", Letters(59) + kPair, Letters(59) + kPair},
    {"a pair as the 60th character of 61", Letters(59) + kPair + L"x", Letters(59) + kPair + kCut},
    {"a pair as the 61st character", Letters(60) + kPair, Letters(60) + kCut},
    {"60 pairs", Pairs(60), Pairs(60)},
    {"61 pairs", Pairs(61), Pairs(60) + kCut},
    {"a lone half of a pair counts as one", Letters(59) + L"\xD83D" + L"xy", Letters(59) + L"\xD83D" + kCut},
};

class ShownNameRule : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownNameRule, KeepsSixtyCharactersAndCutsAfterThem) {
    EXPECT_EQ(ShownName(GetParam().name), GetParam().shown);
    EXPECT_EQ(QuotedName(GetParam().name), L"\"" + GetParam().shown + L"\"");
}

INSTANTIATE_TEST_SUITE_P(Table, ShownNameRule, testing::ValuesIn(kShownCases), NamedByWhat());
}  // namespace
