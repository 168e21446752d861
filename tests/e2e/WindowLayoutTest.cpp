// Where the real program puts its windows and controls: every control at
// its place and size in pixels of 96 DPI, scaled in proportion at other DPIs,
// read back from the running program; labels as wide as their text in
// Tahoma, where it is wider, and the fonts that Wine draws with really
// there. Also makes the screenshots of the documentation when asked to
// (scripts/screenshots.sh).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "MeasuringFont.h"
#include "support/ManagerDriver.h"
#include "ui/TessarineProfileManager.h"
#include "ui/formEnterName.h"
#include "ui/formInfo.h"

namespace {
using Id = TformManager::ControlId;

struct Placement {
    const char* name;
    int id;
    int x, y, width, height;
    // A label's font: Tahoma at this character height in 96-DPI pixels. The
    // label is as wide as its text in it where the text is wider than the
    // width above.
    int textHeight = 0;
    bool bold = false;
};

// Main window, client coordinates.
constexpr Placement kMainControls[] = {
    {"JvImage1", Id::idJvImage1, 8, 8, 121, 121},
    {"Label2", Id::idLabel2, 8, 144, 124, 19, 16, true},
    {"Label3", Id::idLabel3, 8, 168, 110, 19, 16},
    {"Label4", Id::idLabel4, 8, 192, 31, 19, 16},
    {"RichEdit1", Id::idRichEdit1, 8, 224, 129, 73},
    {"btBackup", Id::idBtBackup, 147, 8, 169, 25},
    {"btInfo", Id::idBtInfo, 323, 8, 33, 25},
    {"Label1", Id::idLabel1, 147, 40, 43, 13, 11},
    {"ListBox1", Id::idListBox1, 147, 56, 209, 81},
    {"RadioGroup1", Id::idRadioGroup1, 147, 144, 209, 89},
    {"btRestore", Id::idBtRestore, 147, 240, 209, 25},
    {"btDelete", Id::idBtDelete, 147, 272, 209, 25},
};
// Edit1 is placed by its label; see ExpectFieldBesideLabel.
constexpr Placement kNameDialogControls[] = {
    {"Label1", TForm1::idLabel1, 6, 10, 101, 13, 11},
    {"Button1", TForm1::idButton1, 296, 6, 51, 25},
};
constexpr Placement kInfoControls[] = {
    {"Label1", TForm2::idLabel1, 8, 8, 434, 25, 21, true},
    {"Memo1", TForm2::idMemo1, 8, 64, 465, 265},
    {"Button1", TForm2::idButton1, 400, 336, 75, 25},
};

int DpiOf(HWND window) {
    const UINT dpi = ::GetDpiForWindow(window);
    return dpi ? static_cast<int>(dpi) : 96;
}

// The DPI that the run set for the Wine prefix, named in TPM_EXPECTED_DPI by
// tests/e2e/at-dpi.sh and by the ordinary run; a prefix's own is 96. The
// expectations scale by it, not by what the window says: a window left at
// 96 DPI in a run at 144 must fail, not pass with 96-DPI expectations.
int ExpectedDpi() {
    const char* text = std::getenv("TPM_EXPECTED_DPI");
    return text && *text ? std::atoi(text) : 96;
}

RECT ClientRectOf(HWND window, HWND control) {
    RECT rect;
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void ExpectOuterSize(HWND window, int width, int height) {
    const int dpi = ExpectedDpi();
    EXPECT_EQ(DpiOf(window), dpi) << WindowClass(window) << " is not at the DPI of the run";
    RECT outer;
    ::GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, ::MulDiv(width, dpi, 96)) << WindowClass(window);
    EXPECT_EQ(outer.bottom - outer.top, ::MulDiv(height, dpi, 96)) << WindowClass(window);
}

void ExpectPlacements(HWND window, std::span<const Placement> placements) {
    const int dpi = ExpectedDpi();
    for (const Placement& p : placements) {
        HWND control = ::GetDlgItem(window, p.id);
        ASSERT_NE(control, nullptr) << p.name;
        const RECT rect = ClientRectOf(window, control);
        int width = ::MulDiv(p.width, dpi, 96);
        if (p.textHeight) {
            const MeasuringFont font(L"Tahoma", ::MulDiv(p.textHeight, dpi, 96), p.bold);
            width = std::max(width, font.Width(WindowText(control)));
        }
        EXPECT_EQ(rect.left, ::MulDiv(p.x, dpi, 96)) << p.name;
        EXPECT_EQ(rect.top, ::MulDiv(p.y, dpi, 96)) << p.name;
        EXPECT_EQ(rect.right - rect.left, width) << p.name;
        EXPECT_EQ(rect.bottom - rect.top, ::MulDiv(p.height, dpi, 96)) << p.name;
    }
}

// The name field sits at 112, 8, 177 x 21, 5 pixels right of its label; a
// label grown into that gap moves the field's left edge on, its right edge
// stays.
void ExpectFieldBesideLabel(HWND dialog) {
    const int dpi = ExpectedDpi();
    auto scale = [dpi](int pixels) { return ::MulDiv(pixels, dpi, 96); };
    const RECT label = ClientRectOf(dialog, ::GetDlgItem(dialog, TForm1::idLabel1));
    const RECT field = ClientRectOf(dialog, ::GetDlgItem(dialog, TForm1::idEdit1));
    EXPECT_EQ(field.left, std::max<LONG>(scale(112), label.right + scale(5))) << "Edit1 beside Label1";
    EXPECT_EQ(field.right, scale(112) + scale(177)) << "Edit1";
    EXPECT_EQ(field.top, scale(8)) << "Edit1";
    EXPECT_EQ(field.bottom - field.top, scale(21)) << "Edit1";
}

RECT CentredIn(const RECT& work, const RECT& window) {
    const int width = window.right - window.left, height = window.bottom - window.top;
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    return {left, top, left + width, top + height};
}

class WindowLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        folder_.WriteLiveFiles("live");
        for (const wchar_t* name : {L"autobackup-1", L"autobackup-2", L"work", L"gaming"})
            folder_.WriteProfile(name, "saved");
        folder_.CopyProgram(L"TessarineProfileManager.exe");
        folder_.CopyProgram(L"Tessarine.exe");
        driver_ = std::make_unique<ManagerDriver>(folder_);
    }
    void TearDown() override { driver_.reset(); }

    HWND OpenWindow(int buttonId, const wchar_t* windowClass) {
        ManagerDriver::Click(driver_->MainControl(buttonId));
        HWND window = driver_->WaitForVisible(windowClass);
        EXPECT_NE(window, nullptr) << "no window of class " << testing::PrintToString(std::wstring(windowClass));
        return window;
    }
    // The name dialog gives the focus to its first tab stop, the OK button,
    // just after it shows; the Tab key goes to the field only once it has.
    bool TabToTheNameField(HWND dialog) {
        HWND edit = ::GetDlgItem(dialog, TForm1::idEdit1);
        HWND ok = ::GetDlgItem(dialog, TForm1::idButton1);
        if (!driver_->WaitForFocus(ok)) return false;
        ManagerDriver::PressKey(ok, VK_TAB);
        return driver_->WaitForFocus(edit);
    }
    void CloseWindow(HWND window) {
        ManagerDriver::CloseBox(window);
        ASSERT_TRUE(driver_->WaitForHidden(window));
        ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(driver_->Main()) != FALSE; }));
    }

    TempDockFolder folder_;
    std::unique_ptr<ManagerDriver> driver_;
};

TEST_F(WindowLayoutTest, EveryControlSitsAtItsPlaceAndSize) {
    ExpectOuterSize(driver_->Main(), 375, 336);
    ExpectPlacements(driver_->Main(), kMainControls);

    HWND nameDialog = OpenWindow(Id::idBtBackup, L"TForm1");
    ASSERT_NE(nameDialog, nullptr);
    ExpectOuterSize(nameDialog, 368, 69);
    ExpectPlacements(nameDialog, kNameDialogControls);
    ExpectFieldBesideLabel(nameDialog);
    CloseWindow(nameDialog);

    HWND info = OpenWindow(Id::idBtInfo, L"TForm2");
    ASSERT_NE(info, nullptr);
    ExpectOuterSize(info, 493, 404);
    ExpectPlacements(info, kInfoControls);
    CloseWindow(info);
}

// Wine draws the program's texts in Tahoma and the caption buttons and
// scroll arrows in Marlett. Where they are missing the font mapper hands out
// another face: wider, so that labels grow and buttons cut their captions,
// and letters in place of the caption buttons' glyphs.
TEST_F(WindowLayoutTest, TheMainWindowsFontsMapToTahomaAndTheCaptionButtonsToMarlett) {
    const int dpi = ExpectedDpi();
    ASSERT_EQ(DpiOf(driver_->Main()), dpi) << "the main window is not at the DPI of the run";
    struct Face {
        const wchar_t* family;
        int height;  // 96-DPI pixels
        bool bold;
    };
    // The form's font, the large labels', the status pane's; Marlett at any
    // height.
    constexpr Face kFaces[] = {
        {L"Tahoma", 11, false}, {L"Tahoma", 16, false}, {L"Tahoma", 16, true}, {L"Tahoma", 9, false},
        {L"Marlett", 13, false},
    };
    for (const Face& face : kFaces) {
        const MeasuringFont font(face.family, ::MulDiv(face.height, dpi, 96), face.bold);
        EXPECT_EQ(font.Family(), face.family)
            << "asked for at " << face.height << (face.bold ? " bold" : "")
            << "; is the face missing from the Wine prefix's C:\\windows\\Fonts (scripts/wine-env.sh)?";
    }
}

TEST_F(WindowLayoutTest, TabOrderRunsFromBackupThroughTheListButtonsOptionsToThePane) {
    // Each window's own order of its focusable controls.
    const int expected[] = {Id::idBtBackup, Id::idListBox1, Id::idBtRestore, Id::idBtDelete,
                            Id::idBtInfo,   Id::idRadio0,   Id::idRichEdit1};
    HWND main = driver_->Main();
    ASSERT_TRUE(driver_->WaitForFocus(driver_->MainControl(Id::idBtBackup)));
    for (size_t i = 1; i < std::size(expected) + 1; ++i) {
        const int next = expected[i % std::size(expected)];
        ManagerDriver::PressKey(driver_->FocusedWindow(), VK_TAB);
        EXPECT_TRUE(driver_->WaitForFocus(::GetDlgItem(main, next)))
            << "step " << i << " should reach control " << next << ", focus is on "
            << ::GetDlgCtrlID(driver_->FocusedWindow());
    }
}

TEST_F(WindowLayoutTest, DialogsAreCentredAtTheirFirstShowingOnlyAndKeepTheirFocus) {
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    HWND dialog = OpenWindow(Id::idBtBackup, L"TForm1");
    ASSERT_NE(dialog, nullptr);
    RECT first;
    ::GetWindowRect(dialog, &first);
    const RECT centred = CentredIn(work, first);
    EXPECT_NEAR(first.left, centred.left, 1);
    EXPECT_NEAR(first.top, centred.top, 1);

    // The user moves the dialog and leaves the focus in the field.
    HWND edit = ::GetDlgItem(dialog, TForm1::idEdit1);
    ASSERT_TRUE(TabToTheNameField(dialog));
    ::SetWindowPos(dialog, nullptr, first.left + 40, first.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CloseWindow(dialog);

    ASSERT_EQ(OpenWindow(Id::idBtBackup, L"TForm1"), dialog);
    RECT second;
    ::GetWindowRect(dialog, &second);
    EXPECT_EQ(second.left, first.left + 40);
    EXPECT_EQ(second.top, first.top + 30);
    EXPECT_TRUE(driver_->WaitForFocus(edit));
    CloseWindow(dialog);
}

// Writes the documentation's screenshots as BMP files into the folder named
// by TPM_SCREENSHOT_DIR; run by scripts/screenshots.sh inside a Wine desktop
// window, so that the windows have their frames. TPM_SCREENSHOT_MAIN_ONLY
// leaves out the dialogs.
TEST_F(WindowLayoutTest, DISABLED_SaveScreenshots) {
    const char* folder = std::getenv("TPM_SCREENSHOT_DIR");
    ASSERT_NE(folder, nullptr) << "TPM_SCREENSHOT_DIR names the folder for the pictures";
    const std::wstring out = std::wstring(folder, folder + std::strlen(folder)) + L"\\";
    const char* suffixText = std::getenv("TPM_SCREENSHOT_SUFFIX");
    const std::wstring suffix = suffixText ? std::wstring(suffixText, suffixText + std::strlen(suffixText)) : L"";
    auto shoot = [&](HWND window, const std::wstring& name) {
        // Let the window finish painting: a round trip through its queue.
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
        ::Sleep(700);  // the desktop window repaints asynchronously
        RECT rect;
        ::GetWindowRect(window, &rect);
        EXPECT_TRUE(SaveScreenBmp(rect, out + name + suffix + L".bmp"));
    };

    HWND list = driver_->MainControl(Id::idListBox1);
    ManagerDriver::SelectItem(list, ManagerDriver::IndexOf(list, L"work"));
    ManagerDriver::ClickAndWait(driver_->MainControl(Id::idRadio2));
    shoot(driver_->Main(), L"main-window");
    if (std::getenv("TPM_SCREENSHOT_MAIN_ONLY")) return;

    HWND dialog = OpenWindow(Id::idBtBackup, L"TForm1");
    ASSERT_NE(dialog, nullptr);
    HWND edit = ::GetDlgItem(dialog, TForm1::idEdit1);
    ASSERT_TRUE(TabToTheNameField(dialog));
    ManagerDriver::Type(edit, L"work-2");
    ASSERT_TRUE(WaitUntil([&] { return WindowText(edit) == L"work-2"; }));
    shoot(dialog, L"name-dialog");
    CloseWindow(dialog);

    HWND info = OpenWindow(Id::idBtInfo, L"TForm2");
    ASSERT_NE(info, nullptr);
    shoot(info, L"info-window");
    CloseWindow(info);
}
}  // namespace
