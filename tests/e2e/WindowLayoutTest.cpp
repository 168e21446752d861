// Where the real program puts its windows and controls: every control at
// its place and size in pixels of 96 DPI, scaled in proportion at other DPIs,
// read back from the running program; labels as wide as their text in
// Tahoma, where it is wider; a window's growing column (and the window) wider
// by as much as its captions need, and every caption and line of text whole
// in the font it is drawn in; bold labels bolder than the regular face; and
// the fonts that Wine draws with really there. Also makes the screenshots of the documentation when asked to
// (scripts/screenshots.sh).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "ExpectedDpi.h"
#include "MeasuringFont.h"
#include "support/ManagerDriver.h"
#include "ui/TessarineProfileManager.h"
#include "ui/formDesktopShortcut.h"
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
// Each window's growing column: what widens with it, and what keeps its
// place at its right edge.
constexpr int kMainWidening[] = {Id::idBtBackup, Id::idListBox1, Id::idRadioGroup1, Id::idBtRestore, Id::idBtDelete};
constexpr int kMainAtEdge[] = {Id::idBtInfo};
constexpr int kNameDialogWidening[] = {TForm1::idButton1};
constexpr int kInfoWidening[] = {TForm2::idMemo1};
using ShortcutId = TformDesktopShortcut::ControlId;
constexpr int kShortcutDialogWidening[] = {ShortcutId::idEdit1,  ShortcutId::idHotKey1,     ShortcutId::idRadio0,
                                           ShortcutId::idRadio1, ShortcutId::idRadio2,      ShortcutId::idRadioGroup1,
                                           ShortcutId::idLabelProfile};
constexpr int kInfoAtEdge[] = {TForm2::idButton1};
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

RECT ClientRectOf(HWND window, HWND control) {
    RECT rect;
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// How much wider than its table the window is: what its column grew.
int GrowthOf(HWND window, int tableWidth) {
    RECT outer;
    ::GetWindowRect(window, &outer);
    return outer.right - outer.left - ::MulDiv(tableWidth, DpiOf(window), 96);
}

void ExpectOuterSize(HWND window, int width, int height, int growth = 0) {
    const int dpi = ExpectedDpi();
    EXPECT_EQ(DpiOf(window), dpi) << WindowClass(window) << " is not at the DPI of the run";
    RECT outer;
    ::GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, ::MulDiv(width, dpi, 96) + growth) << WindowClass(window);
    EXPECT_EQ(outer.bottom - outer.top, ::MulDiv(height, dpi, 96)) << WindowClass(window);
}

void ExpectPlacements(HWND window, std::span<const Placement> placements, int growth = 0,
                      std::span<const int> widening = {}, std::span<const int> atEdge = {}) {
    const int dpi = ExpectedDpi();
    auto in = [](std::span<const int> ids, int id) { return std::ranges::find(ids, id) != ids.end(); };
    for (const Placement& p : placements) {
        HWND control = ::GetDlgItem(window, p.id);
        ASSERT_NE(control, nullptr) << p.name;
        const RECT rect = ClientRectOf(window, control);
        // Each edge scaled, so that controls touching in the layout touch at
        // every DPI.
        int width = ::MulDiv(p.x + p.width, dpi, 96) - ::MulDiv(p.x, dpi, 96);
        if (p.textHeight) {
            const MeasuringFont font(L"Tahoma", ::MulDiv(p.textHeight, dpi, 96), p.bold);
            width = std::max(width, font.Width(WindowText(control)));
        }
        if (in(widening, p.id)) width += growth;
        EXPECT_EQ(rect.left, ::MulDiv(p.x, dpi, 96) + (in(atEdge, p.id) ? growth : 0)) << p.name;
        EXPECT_EQ(rect.top, ::MulDiv(p.y, dpi, 96)) << p.name;
        EXPECT_EQ(rect.right - rect.left, width) << p.name;
        EXPECT_EQ(rect.bottom - rect.top, ::MulDiv(p.y + p.height, dpi, 96) - ::MulDiv(p.y, dpi, 96)) << p.name;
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
    const int gap = scale(112) - scale(6 + 101);  // as the scaled places have it
    EXPECT_EQ(field.left, std::max<LONG>(scale(112), label.right + gap)) << "Edit1 beside Label1";
    EXPECT_EQ(field.right, scale(112 + 177)) << "Edit1";
    EXPECT_EQ(field.top, scale(8)) << "Edit1";
    EXPECT_EQ(field.bottom, scale(8 + 21)) << "Edit1";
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

// The column's growth is read from the window here; that it is what the
// captions need, no more, is EveryCaptionFitsItsControl's and
// EachLineOfTheInfoTextIsOneLineOfTheMemo's to say.
TEST_F(WindowLayoutTest, EveryControlSitsAtItsPlaceAndSize) {
    const int mainGrowth = GrowthOf(driver_->Main(), 375);
    EXPECT_GE(mainGrowth, 0);
    ExpectOuterSize(driver_->Main(), 375, 336, mainGrowth);
    ExpectPlacements(driver_->Main(), kMainControls, mainGrowth, kMainWidening, kMainAtEdge);

    HWND nameDialog = OpenWindow(Id::idBtBackup, L"TForm1");
    ASSERT_NE(nameDialog, nullptr);
    const int nameGrowth = GrowthOf(nameDialog, 368);
    EXPECT_GE(nameGrowth, 0);
    ExpectOuterSize(nameDialog, 368, 69, nameGrowth);
    ExpectPlacements(nameDialog, kNameDialogControls, nameGrowth, kNameDialogWidening);
    ExpectFieldBesideLabel(nameDialog);
    CloseWindow(nameDialog);

    HWND info = OpenWindow(Id::idBtInfo, L"TForm2");
    ASSERT_NE(info, nullptr);
    const int infoGrowth = GrowthOf(info, 493);
    EXPECT_GE(infoGrowth, 0);
    ExpectOuterSize(info, 493, 404, infoGrowth);
    ExpectPlacements(info, kInfoControls, infoGrowth, kInfoWidening, kInfoAtEdge);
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
    // What the screen shows of window, and of the menu open above it.
    auto shoot = [&](HWND window, const std::wstring& name, HWND menu = nullptr) {
        // Let the window finish painting: a round trip through its queue.
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
        ::Sleep(700);  // the desktop window repaints asynchronously
        RECT rect;
        ::GetWindowRect(window, &rect);
        if (menu) {
            RECT menuRect;
            ::GetWindowRect(menu, &menuRect);
            ::UnionRect(&rect, &rect, &menuRect);
        }
        EXPECT_TRUE(SaveScreenBmp(rect, out + name + suffix + L".bmp"));
    };

    // The main window as it starts: nothing selected, "Dock Settings only".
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

    HWND menu = driver_->OpenProfileMenu(L"work");
    ASSERT_NE(menu, nullptr);
    shoot(driver_->Main(), L"profile-menu", menu);
    ManagerDriver::PressKey(menu, VK_ESCAPE);
    ASSERT_TRUE(driver_->WaitForNoMenu());

    HWND shortcut = driver_->OpenShortcutDialog(L"work");
    ASSERT_NE(shortcut, nullptr);
    shoot(shortcut, L"shortcut-dialog");
    CloseWindow(shortcut);

    // The window menu, as Alt+Space opens it, with "Back up at every log-in".
    ::PostMessageW(driver_->Main(), WM_SYSCOMMAND, SC_KEYMENU, L' ');
    HWND windowMenu = driver_->WaitForMenu();
    ASSERT_NE(windowMenu, nullptr);
    shoot(driver_->Main(), L"window-menu", windowMenu);
    ManagerDriver::PressKey(windowMenu, VK_ESCAPE);
    ASSERT_TRUE(driver_->WaitForNoMenu());
}
}  // namespace

namespace {
// Buttons of the system's own, made in this test's process with the
// program's manifest, so that they are the same common controls the
// program's buttons are: what one says it needs for a caption in a font is
// what the program's control needs.
class SystemButtons {
public:
    explicit SystemButtons(const std::wstring& program) {
        ACTCTXW context{};
        context.cbSize = sizeof context;
        context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.lpSource = program.c_str();
        context.lpResourceName = MAKEINTRESOURCEW(1);
        context_ = ::CreateActCtxW(&context);
        if (context_ != INVALID_HANDLE_VALUE) ::ActivateActCtx(context_, &cookie_);
        // Loaded in the context, the common controls of version 6 register
        // their button class, which the context's window class names lead to.
        comctl_ = ::LoadLibraryW(L"comctl32.dll");
        parent_ = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    ~SystemButtons() {
        if (parent_) ::DestroyWindow(parent_);
        if (cookie_) ::DeactivateActCtx(0, cookie_);
        if (context_ != INVALID_HANDLE_VALUE) ::ReleaseActCtx(context_);
    }
    SystemButtons(const SystemButtons&) = delete;
    SystemButtons& operator=(const SystemButtons&) = delete;

    bool Ready() const { return context_ != INVALID_HANDLE_VALUE && comctl_ && parent_; }

    // The width a button of this style asks for to show its caption whole
    // in the font; 0 when it does not say.
    int IdealWidth(DWORD style, const std::wstring& caption, HFONT font) const {
        HWND button = ::CreateWindowExW(0, L"Button", caption.c_str(), WS_CHILD | style, 0, 0, 10, 10, parent_,
                                        nullptr, nullptr, nullptr);
        if (!button) return 0;
        ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SIZE ideal{};
        const bool said = ::SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)) != FALSE;
        ::DestroyWindow(button);
        return said ? ideal.cx : 0;
    }

private:
    HANDLE context_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
    HMODULE comctl_ = nullptr;
    HWND parent_ = nullptr;
};

HFONT FormFont(int dpi) {
    // The windows' font, as the program asks for it.
    return ::CreateFontW(-::MulDiv(11, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

// The buttons and radio buttons of a window, each with the width a button of
// the system's own asks for to show its caption whole in the window's font:
// every caption fits its control, and the column grew by no more than the
// captions in it lacked.
void ExpectCaptionsFit(HWND window, const SystemButtons& buttons, int growth, std::span<const int> column) {
    const int dpi = DpiOf(window);
    const UniqueFont font(FormFont(dpi));
    int largestShortfall = 0;
    int captions = 0;
    for (HWND control = ::GetWindow(window, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
        if (WindowClass(control) != L"Button") continue;
        const DWORD type = static_cast<DWORD>(::GetWindowLongW(control, GWL_STYLE)) & BS_TYPEMASK;
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_AUTORADIOBUTTON) continue;
        const std::wstring caption = WindowText(control);
        const int ideal = buttons.IdealWidth(type, caption, font.get());
        ASSERT_GT(ideal, 0) << "no ideal size for " << testing::PrintToString(caption);
        const RECT rect = ClientRectOf(window, control);
        EXPECT_GE(rect.right - rect.left, ideal) << testing::PrintToString(caption) << " is cut off at " << dpi << " DPI";
        const int id = ::GetDlgCtrlID(control);
        // A radio button widens with its frame in the column.
        const bool inColumn = std::ranges::find(column, id) != column.end() || type == BS_AUTORADIOBUTTON;
        if (inColumn) largestShortfall = std::max<int>(largestShortfall, ideal - (rect.right - rect.left - growth));
        ++captions;
    }
    EXPECT_GT(captions, 0) << WindowClass(window);
    EXPECT_LE(growth, largestShortfall) << WindowClass(window) << " grew more than its captions need";
}

TEST_F(WindowLayoutTest, EveryCaptionFitsItsControl) {
    SystemButtons buttons(folder_.Path() + L"TessarineProfileManager.exe");
    ASSERT_TRUE(buttons.Ready());
    ExpectCaptionsFit(driver_->Main(), buttons, GrowthOf(driver_->Main(), 375), kMainWidening);

    HWND nameDialog = OpenWindow(Id::idBtBackup, L"TForm1");
    ASSERT_NE(nameDialog, nullptr);
    ExpectCaptionsFit(nameDialog, buttons, GrowthOf(nameDialog, 368), kNameDialogWidening);
    CloseWindow(nameDialog);

    HWND info = OpenWindow(Id::idBtInfo, L"TForm2");
    ASSERT_NE(info, nullptr);
    // Its column grows for the memo's text, not for the OK button.
    ExpectCaptionsFit(info, buttons, 0, {});
    CloseWindow(info);

    HWND shortcut = driver_->OpenShortcutDialog(L"work");
    ASSERT_NE(shortcut, nullptr);
    ExpectCaptionsFit(shortcut, buttons, GrowthOf(shortcut, 332), kShortcutDialogWidening);
    CloseWindow(shortcut);
}

// Every control inside the client area, and none over another, but for the
// frame of the restore options (frameId) around its radio buttons.
void ExpectNoOverlaps(HWND window, int frameId) {
    RECT client;
    ::GetClientRect(window, &client);
    std::vector<std::pair<HWND, RECT>> controls;
    for (HWND control = ::GetWindow(window, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT))
        if (::IsWindowVisible(control)) controls.emplace_back(control, ClientRectOf(window, control));
    ASSERT_FALSE(controls.empty());
    auto name = [](HWND control) {
        return testing::PrintToString(WindowClass(control)) + " " + std::to_string(::GetDlgCtrlID(control));
    };
    for (size_t i = 0; i < controls.size(); ++i) {
        const auto& [control, rect] = controls[i];
        RECT inside;
        ::IntersectRect(&inside, &rect, &client);
        EXPECT_TRUE(::EqualRect(&inside, &rect)) << name(control) << " leaves the client area";
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const auto& [other, otherRect] = controls[j];
            RECT common;
            if (!::IntersectRect(&common, &rect, &otherRect)) continue;
            const bool nested = ::EqualRect(&common, &rect) || ::EqualRect(&common, &otherRect);
            const bool frame = ::GetDlgCtrlID(control) == frameId || ::GetDlgCtrlID(other) == frameId;
            EXPECT_TRUE(nested && frame) << name(control) << " and " << name(other) << " overlap";
        }
    }
}

TEST_F(WindowLayoutTest, NoControlOverlapsAnotherOrLeavesTheWindow) {
    ExpectNoOverlaps(driver_->Main(), Id::idRadioGroup1);
    for (auto [button, windowClass] : {std::pair{Id::idBtBackup, L"TForm1"}, std::pair{Id::idBtInfo, L"TForm2"}}) {
        HWND window = OpenWindow(button, windowClass);
        ASSERT_NE(window, nullptr);
        ExpectNoOverlaps(window, 0);
        CloseWindow(window);
    }
    HWND shortcut = driver_->OpenShortcutDialog(L"work");
    ASSERT_NE(shortcut, nullptr);
    ExpectNoOverlaps(shortcut, TformDesktopShortcut::idRadioGroup1);
    CloseWindow(shortcut);
}

// The memo is wide enough for every line of the info text in its font, so
// the text's own line breaks are its only ones; it still wraps what is wider
// than itself, and never scrolls sideways; and the window stays within the
// work area.
TEST_F(WindowLayoutTest, EachLineOfTheInfoTextIsOneLineOfTheMemo) {
    HWND info = OpenWindow(Id::idBtInfo, L"TForm2");
    ASSERT_NE(info, nullptr);
    HWND memo = ::GetDlgItem(info, TForm2::idMemo1);
    EXPECT_EQ(::SendMessageW(memo, EM_GETLINECOUNT, 0, 0), static_cast<LRESULT>(std::size(kInfoLines)));

    const auto style = static_cast<DWORD>(::GetWindowLongW(memo, GWL_STYLE));
    EXPECT_EQ(style & (ES_AUTOHSCROLL | WS_HSCROLL), 0u) << "the memo scrolls sideways";
    RECT outer, work;
    ::GetWindowRect(info, &outer);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_LE(outer.right - outer.left, work.right - work.left);

    // A line three times the memo's width takes at least three lines.
    RECT memoRect;
    ::GetClientRect(memo, &memoRect);
    const MeasuringFont font(L"Tahoma", ::MulDiv(11, DpiOf(info), 96), false);
    std::wstring wide;
    while (font.Width(wide) < 3 * memoRect.right) wide += L"wrapped words ";
    ::SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    EXPECT_GE(::SendMessageW(memo, EM_GETLINECOUNT, 0, 0), 3);
    CloseWindow(info);
}

// The bold labels are drawn with more ink than their text in the regular
// face: their dark pixels, read from the screen, outnumber those of the
// same text drawn regular at the same size.
TEST_F(WindowLayoutTest, BoldLabelsAreDrawnBolderThanTheRegularFace) {
    struct BoldLabel {
        int button;  // that opens the window; 0 for the main window
        const wchar_t* windowClass;
        int id;
        int textHeight;  // 96-DPI pixels
    };
    constexpr BoldLabel kBold[] = {
        {0, L"TformManager", Id::idLabel2, 16},
        {Id::idBtInfo, L"TForm2", TForm2::idLabel1, 21},
    };
    for (const BoldLabel& bold : kBold) {
        HWND window = bold.button ? OpenWindow(bold.button, bold.windowClass) : driver_->Main();
        ASSERT_NE(window, nullptr);
        HWND label = ::GetDlgItem(window, bold.id);
        const std::wstring text = WindowText(label);
        // Let the window finish painting: a round trip through its queue.
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
        ASSERT_TRUE(::SetForegroundWindow(window) || ::GetForegroundWindow() == window);
        RECT rect;
        ::GetWindowRect(label, &rect);
        int drawn = 0;
        // The screen shows what was painted; a repaint may still be on its way.
        WaitUntil([&] {
            drawn = 0;
            for (COLORREF pixel : ScreenPixels(rect))
                if (IsDark(GetRValue(pixel), GetGValue(pixel), GetBValue(pixel))) ++drawn;
            return drawn > 0;
        });
        const MeasuringFont regular(L"Tahoma", ::MulDiv(bold.textHeight, DpiOf(window), 96), false);
        EXPECT_GT(drawn, regular.DarkPixels(text)) << testing::PrintToString(text) << " is drawn no bolder than regular";
        if (bold.button) CloseWindow(window);
    }
}
}  // namespace
