// The profile list's rows: their height as a rule of the font's cell and the
// DPI, and what a change of focus leaves on the screen, drawn on a memory
// device context (Wine sends an empty owner-drawn list no draw message, so
// the real list cannot show it).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/TopDownBitmap.h"
#include "common/UniqueHandle.h"
#include "support/CaseNames.h"
#include "ui/ProfileRow.h"

namespace {
// ---- The row's height.

struct RowHeightCase {
    const char* what;
    int fontCellHeight;
    UINT dpi;
    int expected;
};

const RowHeightCase kRowHeights[] = {
    // Tahoma of the window's 11 pixels, scaled: its cell against the 13
    // pixels scaled (13, 16, 20 and 26).
    {"Tahoma at 96 DPI fills the least height", 13, 96, 13},
    {"Tahoma at 120 DPI is a pixel taller than 13 scaled", 17, 120, 17},
    {"Tahoma at 144 DPI is a pixel taller than 13 scaled", 21, 144, 21},
    {"Tahoma at 192 DPI is a pixel taller than 13 scaled", 27, 192, 27},
    {"a face taller than the rows were laid out for", 19, 96, 19},
    {"a face shorter than 13 pixels keeps 13", 11, 96, 13},
    {"a face shorter than 13 scaled keeps 13 scaled, rounded up", 16, 144, 20},
    {"a face shorter than 13 scaled keeps 13 scaled, rounded down", 12, 120, 16},
    {"a font that could not be measured", 0, 168, 23},
};

class RowHeightRule : public testing::TestWithParam<RowHeightCase> {};

TEST_P(RowHeightRule, IsTheFontsCellNeverLessThanThirteenPixelsScaled) {
    EXPECT_EQ(ProfileRowHeight(GetParam().fontCellHeight, GetParam().dpi), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RowHeightRule, testing::ValuesIn(kRowHeights), NamedByWhat());

// ---- The focus rectangle, as the focus comes and goes.

struct FocusStep {
    UINT action;  // ODA_FOCUS or ODA_DRAWENTIRE
    UINT state;   // ODS_FOCUS, ODS_NOFOCUSRECT or none
};

struct FocusCase {
    const char* what;
    std::vector<FocusStep> steps;
    bool rectangleAtTheEnd;
};

const FocusCase kFocusCases[] = {
    {"the focus given", {{ODA_FOCUS, ODS_FOCUS}}, true},
    {"the focus given and taken away", {{ODA_FOCUS, ODS_FOCUS}, {ODA_FOCUS, 0}}, false},
    {"painted with the focus, then the focus taken away", {{ODA_DRAWENTIRE, ODS_FOCUS}, {ODA_FOCUS, 0}}, false},
    // Once for the focus, once more for a paint while it has it.
    {"told of the focus twice", {{ODA_FOCUS, ODS_FOCUS}, {ODA_FOCUS, ODS_FOCUS}}, true},
    {"the focus taken away without having been given", {{ODA_FOCUS, 0}}, false},
    {"the rectangle hidden until the keyboard is used", {{ODA_FOCUS, ODS_FOCUS | ODS_NOFOCUSRECT}}, false},
    {"the focus given, taken and given again",
     {{ODA_FOCUS, ODS_FOCUS}, {ODA_FOCUS, 0}, {ODA_FOCUS, ODS_FOCUS}}, true},
};

// A canvas in the window's colour, a little larger than the row on it, so
// that what is drawn outside the row shows too.
class Canvas {
public:
    static constexpr int kWidth = 140;
    static constexpr int kHeight = 23;
    static constexpr RECT kRow{3, 3, 137, 20};

    Canvas() : dc_(nullptr), bitmap_(TopDownBitmap(kWidth, kHeight, bits_)), select_(dc_.get(), bitmap_.get()) {
        const RECT all{0, 0, kWidth, kHeight};
        ::FillRect(dc_.get(), &all, ::GetSysColorBrush(COLOR_WINDOW));
    }
    HDC Get() const noexcept { return dc_.get(); }
    bool Made() const noexcept { return dc_.get() && bitmap_ && bits_; }
    std::vector<DWORD> Pixels() const {
        ::GdiFlush();
        std::vector<DWORD> pixels(static_cast<size_t>(kWidth) * kHeight);
        std::memcpy(pixels.data(), bits_, pixels.size() * sizeof(DWORD));
        return pixels;
    }

private:
    MemoryDC dc_;
    void* bits_ = nullptr;
    UniqueBitmap bitmap_;
    SelectObjectGuard select_;
};

// A list of one profile, never shown, for the row's name and font.
class RowOnCanvas : public testing::Test {
protected:
    void SetUp() override {
        list_ = ::CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP | LBS_HASSTRINGS, 0, 0, 200, 100, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(list_, nullptr);
        ::SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"work"));
    }
    void TearDown() override {
        if (list_) ::DestroyWindow(list_);
    }

    void Draw(const Canvas& canvas, UINT itemId, FocusStep step) const {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.itemID = itemId;
        item.itemAction = step.action;
        item.itemState = step.state;
        item.hwndItem = list_;
        item.hDC = canvas.Get();
        item.rcItem = Canvas::kRow;
        DrawProfileRow(item, L"3/14/2024 9:26 AM", 2);
    }
    // The pixels where two canvases differ.
    static size_t Differing(const Canvas& one, const Canvas& other) {
        const std::vector<DWORD> a = one.Pixels(), b = other.Pixels();
        size_t differing = 0;
        for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i] ? 1 : 0;
        return differing;
    }

    static constexpr UINT kEmptyList = static_cast<UINT>(-1);
    HWND list_ = nullptr;
};

// The sequences below are measured against the row drawn without the focus,
// and a focus rectangle on it: the row must not be blank, nor the rectangle
// invisible, or a sequence could leave either unseen.
TEST_F(RowOnCanvas, WithoutTheFocusARowShowsItsTextAndAnEmptyListNothingWithItARectangle) {
    const Canvas blank;
    ASSERT_TRUE(blank.Made());
    for (const UINT itemId : {kEmptyList, 0u}) {
        Canvas canvas;
        ASSERT_TRUE(canvas.Made());
        Draw(canvas, itemId, {ODA_DRAWENTIRE, 0});
        if (itemId == kEmptyList)
            EXPECT_EQ(Differing(canvas, blank), 0u) << "the empty list drew something without the focus";
        else
            EXPECT_GT(Differing(canvas, blank), 20u) << "the row drew no text";
    }
    Canvas focused;
    ASSERT_TRUE(focused.Made());
    Draw(focused, kEmptyList, {ODA_FOCUS, ODS_FOCUS});
    // A dotted line around the row: every other pixel of its edges.
    const int edges = 2 * ((Canvas::kRow.right - Canvas::kRow.left) + (Canvas::kRow.bottom - Canvas::kRow.top));
    EXPECT_GE(Differing(focused, blank), static_cast<size_t>(edges / 2 - 4)) << "no focus rectangle shows";
}

class ProfileRowFocus : public RowOnCanvas, public testing::WithParamInterface<FocusCase> {};

// What each sequence leaves must be what the row shows when drawn once
// without the focus, with one focus rectangle on it where it ends with the
// focus: never a rectangle left behind, nor one taken away by another.
TEST_P(ProfileRowFocus, LeavesOneRectangleExactlyWhileTheFocusStays) {
    const FocusCase& c = GetParam();
    for (const UINT itemId : {kEmptyList, 0u}) {
        SCOPED_TRACE(itemId == kEmptyList ? "an empty list" : "a profile's row");
        Canvas drawn;
        ASSERT_TRUE(drawn.Made());
        for (const FocusStep& step : c.steps) Draw(drawn, itemId, step);

        Canvas expected;
        ASSERT_TRUE(expected.Made());
        Draw(expected, itemId, {ODA_DRAWENTIRE, 0});
        if (c.rectangleAtTheEnd) ::DrawFocusRect(expected.Get(), &Canvas::kRow);

        EXPECT_EQ(Differing(drawn, expected), 0u)
            << "pixels unlike the row " << (c.rectangleAtTheEnd ? "with one focus rectangle" : "without one");
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, ProfileRowFocus, testing::ValuesIn(kFocusCases), NamedByWhat());
}  // namespace
