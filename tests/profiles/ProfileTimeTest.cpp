// When a profile was made or last backed up, as its row says it: the folder's
// time in the local time zone, summer time included, in a locale's short date
// and its time without seconds. The locale is pinned here: Wine takes the
// user's from the run's LANG. (Wine's German short date is not Windows' own,
// d.M.yyyy for dd.MM.yyyy: the cases keep to locales whose formats the two
// share.)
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

// The same moments in a zone of the test's own, whatever zone the machine is
// in (the tests' machines are often in one without summer time, where a time
// that ignores it looks right): each moment in the zone's time of its own
// date, an hour ahead in summer.
TIME_ZONE_INFORMATION Zone(LONG bias, SYSTEMTIME standardFrom, SYSTEMTIME daylightFrom) {
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = bias;
    zone.StandardDate = standardFrom;
    zone.DaylightDate = daylightFrom;
    zone.DaylightBias = daylightFrom.wMonth ? -60 : 0;
    return zone;
}
// A day of the year as a zone's rule gives it: wDay is the week of the month
// (5 for its last), wDayOfWeek the day, wYear 0 for every year.
constexpr SYSTEMTIME Sunday(WORD month, WORD week, WORD hour) { return {0, month, 0, week, hour, 0, 0, 0}; }
// Central Europe: an hour ahead of UTC, two in summer, from the last Sunday
// of March at 2:00 to the last of October at 3:00.
const TIME_ZONE_INFORMATION kCentralEurope = Zone(-60, Sunday(10, 5, 3), Sunday(3, 5, 2));
// Eastern Australia: ten hours ahead, eleven in its summer, from the first
// Sunday of October at 2:00 to the first of April at 3:00.
const TIME_ZONE_INFORMATION kEasternAustralia = Zone(-600, Sunday(4, 1, 3), Sunday(10, 1, 2));
// An hour ahead the whole year.
const TIME_ZONE_INFORMATION kWestAfrica = Zone(-60, {}, {});

struct ZoneTimeCase {
    const char* what;
    const TIME_ZONE_INFORMATION* zone;
    SYSTEMTIME utc;
    const wchar_t* shown;  // in English (United Kingdom)
};

constexpr SYSTEMTIME Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute) {
    return {year, month, 0, day, hour, minute, 0, 0};
}

const ZoneTimeCase kZoneTimes[] = {
    {"Central Europe in winter: an hour ahead", &kCentralEurope, Utc(2024, 1, 15, 12, 0), L"15/01/2024 13:00"},
    {"Central Europe in summer: two hours ahead", &kCentralEurope, Utc(2024, 7, 15, 12, 0), L"15/07/2024 14:00"},
    {"the minute before the clocks go forward", &kCentralEurope, Utc(2024, 3, 31, 0, 59), L"31/03/2024 01:59"},
    {"the clocks gone forward", &kCentralEurope, Utc(2024, 3, 31, 1, 0), L"31/03/2024 03:00"},
    {"the minute before the clocks go back", &kCentralEurope, Utc(2024, 10, 27, 0, 59), L"27/10/2024 02:59"},
    {"the clocks gone back", &kCentralEurope, Utc(2024, 10, 27, 1, 0), L"27/10/2024 02:00"},
    {"summer in January south of the equator", &kEasternAustralia, Utc(2024, 1, 15, 12, 0), L"15/01/2024 23:00"},
    {"winter in July south of the equator", &kEasternAustralia, Utc(2024, 7, 15, 12, 0), L"15/07/2024 22:00"},
    {"a zone without summer time in July", &kWestAfrica, Utc(2024, 7, 15, 12, 0), L"15/07/2024 13:00"},
};

class ProfileTimeInAZone : public testing::TestWithParam<ZoneTimeCase> {};

TEST_P(ProfileTimeInAZone, IsTheZonesTimeOfThatDateSummerTimeIncluded) {
    const ZoneTimeCase& c = GetParam();
    FILETIME utc{};
    ASSERT_TRUE(::SystemTimeToFileTime(&c.utc, &utc));
    EXPECT_EQ(ProfileTimeText(utc, kEnglishUk, c.zone), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileTimeInAZone, testing::ValuesIn(kZoneTimes), NamedByWhat());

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
