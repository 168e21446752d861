// The rule that places a form's controls from the widths their texts were
// measured at, as a table of cases: nothing moves while every text fits, the
// growing column and the window grow by the largest shortfall in the column,
// no further than the work area, and a DPI change takes the widths measured
// at the new DPI.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "win/Layout.h"

namespace {
enum : int { idLogo = 1, idBackups, idWide, idEdge, idList, idRadio, idNameLabel, idNameField };

// A small form in the main window's shape: a left column that keeps its
// place, a right-hand column whose buttons, list and radio button widen and
// whose last button keeps its place at the column's right edge, a label and
// a field placed beside another label.
constexpr ControlSpec kControls[] = {
    {idLogo, L"Static", L"", 8, 8, 121, 121, SS_OWNERDRAW},
    {idBackups, L"Static", L"Backups:", 147, 40, 43, 13, SS_LEFT},
    {idWide, L"Button", L"Backup current profile", 147, 8, 169, 25, BS_PUSHBUTTON},
    {idEdge, L"Button", L" ", 323, 8, 33, 25, BS_OWNERDRAW},
    {idList, L"ListBox", L"", 147, 56, 209, 81, 0},
    {idRadio, L"Button", L"Dock Items and Docklets Data only", 155, 158, 199, 23, BS_AUTORADIOBUTTON},
    {idNameLabel, L"Static", L"Enter a profile name:", 6, 240, 101, 13, SS_LEFT},
    {idNameField, L"Edit", L"", 112, 238, 177, 21, 0, 0, {}, idNameLabel},
};
constexpr int kWidening[] = {idWide, idList, idRadio};
constexpr int kAtEdge[] = {idEdge};
constexpr FormSpec kForm{L"Test", L"Test", 375, 336, {11, false}, {kWidening, kAtEdge}};
constexpr int kWideScreen = 1920;

int Scaled(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

// The table's place of a control at a DPI, before anything grows: its edges
// scaled.
RECT TablePlace(const ControlSpec& control, UINT dpi) {
    return {Scaled(control.x, dpi), Scaled(control.y, dpi), Scaled(control.x + control.width, dpi),
            Scaled(control.y + control.height, dpi)};
}

std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " .. " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

void ExpectPlace(const RECT& actual, const RECT& expected, const std::string& what) {
    EXPECT_TRUE(::EqualRect(&actual, &expected)) << what << ": " << Show(actual) << ", expected " << Show(expected);
}

// Every control at the table's place, except that the column's widening
// controls are growth wider and its edge control growth further right.
void ExpectTableGrownBy(const FormLayout& layout, UINT dpi, int growth, const std::string& what) {
    EXPECT_EQ(layout.growth, growth) << what;
    EXPECT_EQ(layout.window.cx, Scaled(375, dpi) + growth) << what;
    EXPECT_EQ(layout.window.cy, Scaled(336, dpi)) << what;
    ASSERT_EQ(layout.controls.size(), std::size(kControls)) << what;
    for (size_t i = 0; i < std::size(kControls); ++i) {
        RECT expected = TablePlace(kControls[i], dpi);
        const int id = kControls[i].id;
        if (id == idWide || id == idList || id == idRadio) expected.right += growth;
        if (id == idEdge) ::OffsetRect(&expected, growth, 0);
        ExpectPlace(layout.controls[i], expected, what + ", control " + std::to_string(id));
    }
}

int TableWidth(int id, UINT dpi) {
    for (const ControlSpec& control : kControls)
        if (control.id == id) {
            const RECT place = TablePlace(control, dpi);
            return place.right - place.left;
        }
    return 0;
}

// What fits at each DPI: the texts' widths, no wider than their controls.
MeasuredWidths Fitting(UINT dpi) {
    return {{idBackups, TableWidth(idBackups, dpi)}, {idWide, TableWidth(idWide, dpi) - 20}, {idList, 0},
            {idRadio, TableWidth(idRadio, dpi)},     {idNameLabel, TableWidth(idNameLabel, dpi) - 3}};
}

TEST(LayoutTest, TextsThatFitMoveNothingAtAnyDpi) {
    for (UINT dpi : {96u, 120u, 144u}) {
        const std::string what = "at " + std::to_string(dpi) + " DPI";
        ExpectTableGrownBy(LayOutForm(kForm, kControls, dpi, Fitting(dpi), kWideScreen), dpi, 0, what);
        ExpectTableGrownBy(LayOutForm(kForm, kControls, dpi, {}, kWideScreen), dpi, 0, what + ", nothing measured");
    }
    // The places themselves, written out at 120 DPI: nothing but the table's
    // scaled.
    const FormLayout layout = LayOutForm(kForm, kControls, 120, Fitting(120), kWideScreen);
    EXPECT_EQ(layout.window.cx, 469);
    ExpectPlace(layout.controls[2], {184, 10, 395, 41}, "wide button at 120 DPI");
    ExpectPlace(layout.controls[3], {404, 10, 445, 41}, "edge button at 120 DPI");
    ExpectPlace(layout.controls[7], {140, 298, 361, 324}, "name field at 120 DPI");
}

TEST(LayoutTest, TheColumnAndTheWindowGrowByTheLargestShortfall) {
    struct Case {
        const char* what;
        UINT dpi;
        MeasuredWidths lacking;  // on top of what fits
        int growth;
    };
    const Case cases[] = {
        {"a button 11 short at 96", 96, {{idWide, 180}}, 11},
        {"the radio button 7 short at 144", 144, {{idRadio, 298 + 7}}, 7},
        {"the edge button 3 short at 120", 120, {{idEdge, 41 + 3}}, 3},
        {"the list 1 short at 96", 96, {{idList, 210}}, 1},
        {"several short: the largest wins", 96, {{idWide, 180}, {idList, 229}, {idEdge, 36}, {idRadio, 204}}, 20},
        {"several short at 144: the largest wins", 144, {{idWide, 260}, {idRadio, 330}}, 32},
        {"exactly as wide as the control", 144, {{idWide, 253}, {idRadio, 298}}, 0},
    };
    for (const Case& c : cases) {
        MeasuredWidths measured = Fitting(c.dpi);
        for (const auto& [id, width] : c.lacking) measured[id] = width;
        ExpectTableGrownBy(LayOutForm(kForm, kControls, c.dpi, measured, kWideScreen), c.dpi, c.growth, c.what);
    }
}

TEST(LayoutTest, TextsOutsideTheColumnDoNotGrowIt) {
    MeasuredWidths measured = Fitting(96);
    measured[idLogo] = 400;        // an owner-drawn static keeps its size
    measured[idNameField] = 400;   // a control outside the column keeps its size
    const FormLayout layout = LayOutForm(kForm, kControls, 96, measured, kWideScreen);
    ExpectTableGrownBy(layout, 96, 0, "texts outside the column");
}

TEST(LayoutTest, ALabelGrowsToItsTextAndTheFieldBesideItKeepsItsRightEdge) {
    MeasuredWidths measured = Fitting(96);
    measured[idBackups] = 60;     // 17 wider than the table
    measured[idNameLabel] = 115;  // 14 wider: into the 5-pixel gap and 9 beyond
    const FormLayout layout = LayOutForm(kForm, kControls, 96, measured, kWideScreen);
    EXPECT_EQ(layout.growth, 0);
    EXPECT_EQ(layout.window.cx, 375);
    ExpectPlace(layout.controls[1], {147, 40, 207, 53}, "Backups label");
    ExpectPlace(layout.controls[6], {6, 240, 121, 253}, "name label");
    ExpectPlace(layout.controls[7], {126, 238, 289, 259}, "name field");
}

TEST(LayoutTest, TheWindowGrowsNoWiderThanTheWorkArea) {
    struct Case {
        const char* what;
        int workArea;
        int growth;
    };
    // The radio button lacks 300 pixels at 96 DPI.
    const Case cases[] = {
        {"room for all of it", 375 + 300, 300},
        {"room for 100 only", 375 + 100, 100},
        {"no room at all", 375, 0},
        {"a work area narrower than the table", 300, 0},
    };
    for (const Case& c : cases) {
        MeasuredWidths measured = Fitting(96);
        measured[idRadio] = 199 + 300;
        ExpectTableGrownBy(LayOutForm(kForm, kControls, 96, measured, c.workArea), 96, c.growth, c.what);
    }
}

// Text widths do not scale with the DPI: after a DPI change the column grows
// by what the texts measured at the new DPI lack, not by the old growth
// scaled.
TEST(LayoutTest, ADpiChangeGrowsByTheWidthsMeasuredAtTheNewDpi) {
    struct Case {
        const char* what;
        int wideAt96, wideAt144;  // the wide button's text; the button is 169, 253 wide
        int growthAt96, growthAt144;
    };
    const Case cases[] = {
        {"short at 96, fits at 144", 175, 250, 6, 0},
        {"fits at 96, short at 144", 165, 262, 0, 9},
        {"short at both, by different amounts", 175, 256, 6, 3},
    };
    for (const Case& c : cases) {
        MeasuredWidths at96 = Fitting(96), at144 = Fitting(144);
        at96[idWide] = c.wideAt96;
        at144[idWide] = c.wideAt144;
        ExpectTableGrownBy(LayOutForm(kForm, kControls, 96, at96, kWideScreen), 96, c.growthAt96,
                           std::string(c.what) + ", at 96");
        ExpectTableGrownBy(LayOutForm(kForm, kControls, 144, at144, kWideScreen), 144, c.growthAt144,
                           std::string(c.what) + ", at 144");
    }
}
}  // namespace
