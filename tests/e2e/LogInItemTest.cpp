// The window menu's "Back up at every log-in" in the real program under
// Wine: its check mark as the screen shows it, switching it on and off, an
// entry made by hand, and a dock that starts itself. The Startup folders of
// the test prefix lie in the test's own folder, and the Run values the test
// sets go again when it ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/Registry.h"
#include "common/ShellLink.h"
#include "support/DockStarts.h"
#include "support/ManagerDriver.h"
#include "support/ProgramWithShellPlaces.h"
#include "support/ShellPlaces.h"
#include "ui/TessarineProfileManager.h"

namespace {
using Lines = std::vector<std::wstring>;

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kTurnedOn[] =
    L"* Backup at every log-in turned on: the shortcut \"Tessarine (automatic backup)\" is in your Startup folder.";
constexpr wchar_t kTurnedOff[] = L"* Backup at every log-in turned off: the shortcut \"Tessarine (automatic backup)\" "
                                 L"is removed from your Startup folder.";

class LogInItemTest : public testing::Test {
protected:
    void SetUp() override {
        folder_.WriteLiveFiles("live");
        // The list's line is green, so that an olive line is the item's.
        folder_.WriteProfile(L"work", "work");
        folder_.CopyProgram(L"TessarineProfileManager.exe");
        folder_.CopyProgram(L"Tessarine.exe");
    }
    void Start() {
        program_ = std::make_unique<ProgramWithShellPlaces>(folder_);
        driver_ = &program_->Driver();
    }
    void TearDown() override { program_.reset(); }

    std::wstring Program() const { return folder_.Path() + L"TessarineProfileManager.exe"; }
    std::wstring OurShortcut() const { return program_->Shell().Startup() + L"\\Tessarine (automatic backup).lnk"; }

    // Opens the window menu as Alt+Space does.
    HWND OpenWindowMenu() {
        EXPECT_TRUE(driver_->WaitForFocus(driver_->MainControl(TformManager::idBtBackup)));
        // Where an earlier test's click left the mouse, it may rest on the
        // menu's last item when it opens, which then shows in the highlight's
        // dark colour and reads as checked.
        ::SetCursorPos(0, 0);
        ManagerDriver::StrikeKeys({{VK_MENU, false}, {VK_SPACE, false}, {VK_SPACE, true}, {VK_MENU, true}});
        HWND menu = driver_->WaitForMenu();
        EXPECT_NE(menu, nullptr) << "Alt+Space opened no window menu";
        return menu;
    }
    bool ItemChecked() {
        HWND menu = OpenWindowMenu();
        if (!menu) return false;
        const std::optional<bool> checked = ManagerDriver::LastMenuItemChecked(menu);
        EXPECT_TRUE(checked.has_value()) << "the item was not drawn";
        ManagerDriver::PressKey(menu, VK_ESCAPE);
        EXPECT_TRUE(driver_->WaitForNoMenu());
        return checked.value_or(false);
    }
    // Chooses the item; the lines it wrote.
    Lines Choose() {
        const size_t before = driver_->StatusLines().size();
        ManagerDriver::ChooseMenuItem(OpenWindowMenu(), L'l');
        EXPECT_TRUE(driver_->WaitForStatusLinesBeyond(before));
        EXPECT_TRUE(driver_->WaitForPostedMessages());
        return driver_->StatusLinesSince(before);
    }

    TempDockFolder folder_;
    std::unique_ptr<ProgramWithShellPlaces> program_;
    ManagerDriver* driver_ = nullptr;
};

TEST_F(LogInItemTest, OnMakesTheStartupShortcutAndOffRemovesIt) {
    Start();
    EXPECT_FALSE(ItemChecked());
    EXPECT_EQ(Choose(), Lines{kTurnedOn});
    const std::optional<Shortcut> shortcut = ReadShortcut(OurShortcut());
    ASSERT_TRUE(shortcut.has_value()) << "no shortcut in the Startup folder";
    EXPECT_EQ(shortcut->target, Program());
    EXPECT_EQ(shortcut->arguments, L"/auto");
    EXPECT_TRUE(SameFolder(shortcut->workingFolder, folder_.Path())) << Utf8FromWide(shortcut->workingFolder);
    EXPECT_TRUE(ItemChecked());

    EXPECT_EQ(Choose(), Lines{kTurnedOff});
    EXPECT_FALSE(FileExists(OurShortcut()));
    EXPECT_FALSE(ItemChecked());
}

TEST_F(LogInItemTest, AnEntryMadeByHandChecksItAndSwitchingOffLeavesItAlone) {
    const ScopedRegistryValue run(HKEY_CURRENT_USER, kRunKey, L"My backup", L"\"" + Program() + L"\" /auto");
    Start();
    EXPECT_TRUE(ItemChecked());
    EXPECT_EQ(Choose(), Lines{L"* \"My backup\" in your Run key still runs the automatic backup at log-in; it is not "
                              L"ours to remove."});
    EXPECT_FALSE(FileExists(OurShortcut()));
    EXPECT_TRUE(ItemChecked());
}

TEST_F(LogInItemTest, ADockThatStartsItselfIsToldInAnOliveLine) {
    const ScopedRegistryValue run(HKEY_CURRENT_USER, kRunKey, L"Tessarine", L"\"" + folder_.Path() + L"Tessarine.exe\"");
    Start();
    EXPECT_EQ(Choose(), (Lines{kTurnedOn, L"* Tessarine also starts by itself at log-in: turn that off in Tessarine, "
                                          L"or the automatic backup finds it running."}));
    EXPECT_TRUE(FileExists(OurShortcut()));
    // The dock's own entry is left as it was.
    const auto values = RegistryValues(HKEY_CURRENT_USER, kRunKey);
    EXPECT_TRUE(std::any_of(values.begin(), values.end(), [&](const RegistryValue& value) {
        return value.name == L"Tessarine" && value.Text() == L"\"" + folder_.Path() + L"Tessarine.exe\"";
    }));
    // Olive, as the screen shows it.
    RECT pane;
    ::GetWindowRect(driver_->MainControl(TformManager::idRichEdit1), &pane);
    EXPECT_TRUE(WaitUntil([&] {
        const auto pixels = ScreenPixels(pane);
        return std::count(pixels.begin(), pixels.end(), RGB(128, 128, 0)) > 0;
    })) << "no olive line on the screen";
}
}  // namespace
