// When a profile was made or last backed up, as its row says it: the folder's
// time in the local time zone, in a locale's short date and its time without
// seconds. The locale is pinned here: Wine takes the user's from the run's
// LANG. (Wine's German short date is not Windows' own, d.M.yyyy for
// dd.MM.yyyy: the cases keep to locales whose formats the two share.)
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "profiles/ProfileList.h"
#include "profiles/ProfileTime.h"
#include "support/CaseNames.h"
#include "support/RecordingListView.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"

namespace {
constexpr LCID kEnglishUs = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
constexpr LCID kEnglishUk = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), SORT_DEFAULT);

struct TimeTextCase {
    const char* what;
    LocalTime written;
    LCID locale;
    const wchar_t* shown;
};

const TimeTextCase kTimeTexts[] = {
    {"US month first, hour of twelve", {2024, 3, 14, 9, 26, 41}, kEnglishUs, L"3/14/2024 9:26 AM"},
    {"US afternoon", {2023, 12, 1, 17, 5, 59}, kEnglishUs, L"12/1/2023 5:05 PM"},
    {"UK day first, hour of twenty-four", {2024, 3, 14, 9, 26, 41}, kEnglishUk, L"14/03/2024 09:26"},
    {"UK afternoon, day and month of one digit", {2023, 2, 1, 17, 5, 59}, kEnglishUk, L"01/02/2023 17:05"},
    {"a time in summer keeps its hour", {2024, 7, 1, 23, 59, 59}, kEnglishUk, L"01/07/2024 23:59"},
};

class ProfileTimeTexts : public testing::TestWithParam<TimeTextCase> {};

TEST_P(ProfileTimeTexts, AreTheLocalesShortDateAndTimeWithoutSeconds) {
    const TimeTextCase& c = GetParam();
    EXPECT_EQ(ProfileTimeText(FileTimeOfLocal(c.written), c.locale), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileTimeTexts, testing::ValuesIn(kTimeTexts), NamedByWhat());

TEST(ProfileTimeText, SaysNothingForATimeThatIsNotKnown) {
    EXPECT_EQ(ProfileTimeText(FILETIME{}, kEnglishUs), L"");
}

// The list's profiles carry their folders' times from the listing itself.
TEST(ProfileListTimes, EachListedProfileCarriesItsFoldersLastWriteTime) {
    TempDockFolder folder;
    const std::pair<const wchar_t*, FILETIME> kFolders[] = {
        {L"work", FileTimeOfLocal({2024, 3, 14, 9, 26})},
        {L"gaming", FileTimeOfLocal({2021, 11, 30, 22, 1})},
    };
    for (const auto& [name, time] : kFolders) {
        folder.WriteProfile(name, "saved");
        ASSERT_TRUE(SetFolderWriteTime(folder.Path() + L"profiles\\" + name, time));
    }
    RecordingListView view;
    RecordingStatus status;
    RefreshBackupList(folder.Dock(), view, status);
    ASSERT_EQ(view.profiles.size(), std::size(kFolders));
    for (const auto& [name, time] : kFolders) {
        const auto listed = std::find_if(view.profiles.begin(), view.profiles.end(),
                                         [&](const ListedProfile& profile) { return profile.name == name; });
        ASSERT_NE(listed, view.profiles.end()) << testing::PrintToString(std::wstring(name));
        EXPECT_EQ(::CompareFileTime(&listed->lastWrite, &time), 0) << testing::PrintToString(std::wstring(name));
    }
}
}  // namespace
