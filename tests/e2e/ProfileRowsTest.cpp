// The profile list's rows as the screen shows them, in the real program: the
// name on the left, the time its folder was last written right-aligned in
// the system's grey; a long name cut with an ellipsis before the time; a
// selected row in the highlight colours; the rows as high as their font's
// cell, which is more than 13 pixels scaled at 144 DPI; and the list's items
// still the bare names.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ExpectedDpi.h"
#include "MeasuringFont.h"
#include "profiles/ProfileTime.h"
#include "support/ManagerDriver.h"
#include "ui/TessarineProfileManager.h"

namespace {
using Id = TformManager::ControlId;

struct RowProfile {
    const wchar_t* name;
    LocalTime written;
};
// A name that fits beside its time, and one far too long for the row at any
// DPI; both end in a "d", whose stem reaches above the middle of the line.
constexpr RowProfile kShort{L"weekend", {2024, 3, 14, 9, 26}};
constexpr RowProfile kLong{L"settings-for-the-large-screen-in-the-office-upstairs-and", {2023, 12, 1, 17, 5}};

// Where some pixels lie in a row: the columns of the first and the last (-1
// when there is none), in the last column the topmost one, and how many.
struct Ink {
    int first = -1;
    int last = -1;
    int topOfLast = INT_MAX;
    int count = 0;
    int Width() const { return first < 0 ? 0 : last - first + 1; }
};

class Row {
public:
    Row(HWND list, int index) {
        ::SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect_));
        ::MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rect_), 2);
        pixels_ = ScreenPixels(rect_);
    }
    int Width() const { return rect_.right - rect_.left; }
    int Height() const { return rect_.bottom - rect_.top; }
    int Pixels() const { return static_cast<int>(pixels_.size()); }
    // The pixels of the columns from, up to before to, that match.
    template <typename Match>
    Ink Where(Match match, int from = 0, int to = INT_MAX) const {
        Ink ink;
        for (int y = 0; y < Height(); ++y)
            for (int x = std::max(from, 0); x < std::min(to, Width()); ++x) {
                if (!match(pixels_[static_cast<size_t>(y * Width() + x)])) continue;
                ++ink.count;
                if (ink.first < 0 || x < ink.first) ink.first = x;
                // Rows are read from the top: a column's first match is its
                // topmost.
                if (x > ink.last) {
                    ink.last = x;
                    ink.topOfLast = y;
                }
            }
        return ink;
    }
    Ink Of(COLORREF colour, int from = 0, int to = INT_MAX) const {
        return Where([colour](COLORREF pixel) { return pixel == colour; }, from, to);
    }
    // Text drawn on the background, its smoothed edges too.
    Ink Besides(COLORREF background, int from = 0, int to = INT_MAX) const {
        return Where([background](COLORREF pixel) { return pixel != background; }, from, to);
    }

private:
    RECT rect_{};
    std::vector<COLORREF> pixels_;
};

class ProfileRowsTest : public testing::Test {
protected:
    void SetUp() override {
        folder_.WriteLiveFiles("live");
        for (const RowProfile& profile : {kShort, kLong}) {
            folder_.WriteProfile(profile.name, "saved");
            ASSERT_TRUE(SetFolderWriteTime(folder_.Path() + L"profiles\\" + profile.name,
                                           FileTimeOfLocal(profile.written)));
        }
        folder_.CopyProgram(L"TessarineProfileManager.exe");
        folder_.CopyProgram(L"Tessarine.exe");
        driver_ = std::make_unique<ManagerDriver>(folder_);
        list_ = driver_->MainControl(Id::idListBox1);
        ASSERT_TRUE(::SetForegroundWindow(driver_->Main()) || ::GetForegroundWindow() == driver_->Main());
    }
    void TearDown() override { driver_.reset(); }

    int Scaled(int pixels) const { return ::MulDiv(pixels, ExpectedDpi(), 96); }
    // The row of a profile once the screen shows it painted with its time;
    // a repaint may still be on its way.
    Row PaintedRow(const RowProfile& profile, COLORREF timeColour) const {
        const int index = ManagerDriver::IndexOf(list_, profile.name);
        EXPECT_GE(index, 0) << testing::PrintToString(std::wstring(profile.name));
        WaitUntil([&] { return Row(list_, index).Of(timeColour).count > 0; });
        return Row(list_, index);
    }
    static std::wstring TimeText(const RowProfile& profile) {
        return ProfileTimeText(FileTimeOfLocal(profile.written), LOCALE_USER_DEFAULT);
    }

    TempDockFolder folder_;
    std::unique_ptr<ManagerDriver> driver_;
    HWND list_ = nullptr;
    const MeasuringFont font_{L"Tahoma", ::MulDiv(11, ExpectedDpi(), 96), false};
};

// Tahoma's cell is 13 pixels at 96 DPI, the height the rows were laid out
// for, and 21 at 144, a pixel more than 13 scaled: a row of the scaled 13
// alone would cut its letters' edges there.
TEST_F(ProfileRowsTest, TheListsItemsAreTheBareNamesInRowsAsHighAsTheirFontsCell) {
    std::vector<std::wstring> items = ManagerDriver::ListItems(list_);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::wstring>{kLong.name, kShort.name}));
    ASSERT_EQ(font_.Family(), L"Tahoma") << "the rows' face is not the one the program asks for";
    const int cell = font_.CellHeight();
    EXPECT_GE(cell, Scaled(13));
    EXPECT_EQ(::SendMessageW(list_, LB_GETITEMHEIGHT, 0, 0), cell);
    for (const RowProfile& profile : {kShort, kLong})
        EXPECT_EQ(Row(list_, ManagerDriver::IndexOf(list_, profile.name)).Height(), cell)
            << testing::PrintToString(std::wstring(profile.name));
}

// The time's grey ink ends at the row's right, as wide as its text; left of
// it, the name's ink, in the window's text colour, starts at the row's left
// and stays clear of the time. (Wine may smooth the letters' edges: the
// extents are of every pixel off the background, the colours of the pure
// ones.)
TEST_F(ProfileRowsTest, EachRowShowsItsNameAndRightAlignedItsTimeInGrey) {
    const COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    for (const RowProfile& profile : {kShort, kLong}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(profile.name)));
        const Row row = PaintedRow(profile, grey);
        const Ink greyInk = row.Of(grey);
        ASSERT_GT(greyInk.count, 0) << "no time in grey";
        // A smoothed edge of the time's first letter may lie a column left
        // of its first pure grey.
        const int timeStart = greyInk.first - 1;
        const Ink time = row.Besides(window, timeStart);
        EXPECT_GE(time.last, row.Width() - Scaled(2) - Scaled(3)) << "the time is not at the right";
        EXPECT_LT(time.last, row.Width() - Scaled(2) + 1);
        EXPECT_NEAR(time.Width(), font_.Width(TimeText(profile)), Scaled(2)) << "the grey ink is not the time's text";
        EXPECT_EQ(row.Of(text, timeStart).count, 0) << "the time is not all grey";
        const Ink name = row.Besides(window, 0, timeStart);
        ASSERT_GT(row.Of(text, 0, timeStart).count, 0) << "no name in the window's text colour";
        EXPECT_LE(name.first, Scaled(2) + Scaled(2));
        EXPECT_LT(name.last, time.first - Scaled(2)) << "the name runs into the time";
        EXPECT_GT(row.Of(window).count, row.Pixels() / 2) << "the row is not on the window's colour";
    }
    // The short name is whole: it ends in its last letter, whose stem
    // reaches above the middle, not in the ellipsis's dot.
    const Row whole = PaintedRow(kShort, grey);
    const Ink shortName = whole.Besides(window, 0, whole.Of(grey).first - 1);
    EXPECT_LT(shortName.topOfLast, whole.Height() / 2) << "the short name is cut";
}

// The long name's ink is narrower than the whole name, and what it ends in
// is a dot on the line, the ellipsis, not a letter.
TEST_F(ProfileRowsTest, ALongNameEndsInAnEllipsisBeforeTheTime) {
    const COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
    const Row row = PaintedRow(kLong, grey);
    const Ink name = row.Besides(::GetSysColor(COLOR_WINDOW), 0, row.Of(grey).first - 1);
    ASSERT_GT(name.count, 0);
    EXPECT_LT(name.Width(), font_.Width(kLong.name));
    EXPECT_GE(name.topOfLast, row.Height() / 2) << "the name ends in a letter, not the ellipsis";
}

// A selected row: the highlight's colour behind it, its name and its time
// both in the highlight's text colour, no grey left in it.
TEST_F(ProfileRowsTest, ASelectedRowIsInTheHighlightColoursTimeAndAll) {
    ManagerDriver::SelectItem(list_, ManagerDriver::IndexOf(list_, kShort.name));
    const COLORREF highlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    const Row row = PaintedRow(kShort, highlightText);
    const Ink ink = row.Of(highlightText);
    EXPECT_GT(row.Of(::GetSysColor(COLOR_HIGHLIGHT)).count, row.Pixels() / 2) << "not on the highlight";
    EXPECT_LE(ink.first, Scaled(4)) << "the name is not in the highlight's text colour";
    EXPECT_GE(ink.last, row.Width() - Scaled(5)) << "the time is not in the highlight's text colour";
    EXPECT_EQ(row.Of(::GetSysColor(COLOR_GRAYTEXT)).count, 0);
}
}  // namespace
