// The main window's pictures come from bitmaps stored ready to draw: showing
// them loads no picture decoder into the program.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

#include "support/ManagerDriver.h"
#include "support/TempDockFolder.h"
#include "ui/TessarineProfileManager.h"

namespace {
using Id = TformManager::ControlId;

// The file names of the modules loaded in the process, in lower case.
std::vector<std::wstring> ModulesOf(HANDLE process) {
    std::vector<HMODULE> modules(512);
    DWORD needed = 0;
    if (!::EnumProcessModulesEx(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                                &needed, LIST_MODULES_ALL))
        return {};
    modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
    std::vector<std::wstring> names;
    for (HMODULE module : modules) {
        wchar_t name[MAX_PATH] = {};
        if (!::GetModuleBaseNameW(process, module, name, MAX_PATH)) continue;
        std::wstring lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
        names.push_back(lower);
    }
    return names;
}

// How many pixels of the control on screen are clearly blue: the logo's tile
// and the help glyph's question mark are, the button face around them is not.
size_t BluePixelsOf(HWND control) {
    RECT rect;
    ::GetWindowRect(control, &rect);
    const auto pixels = ScreenPixels(rect);
    return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](COLORREF pixel) {
        return GetBValue(pixel) > GetRValue(pixel) + 60;
    }));
}

bool Has(const std::vector<std::wstring>& names, const wchar_t* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(PictureLibrariesTest, ThePicturesShowWithNoDecoderLoaded) {
    TempDockFolder folder;
    folder.WriteLiveFiles("live");
    folder.CopyProgram(L"TessarineProfileManager.exe");
    folder.CopyProgram(L"Tessarine.exe");
    ManagerDriver driver(folder);

    // Both pictures are on screen: the logo fills most of its frame.
    HWND logo = driver.MainControl(Id::idJvImage1);
    RECT frame;
    ::GetClientRect(logo, &frame);
    const size_t area = static_cast<size_t>(frame.right) * frame.bottom;
    EXPECT_TRUE(WaitUntil([&] { return BluePixelsOf(logo) > area / 2; })) << "the logo is not shown";
    EXPECT_TRUE(WaitUntil([&] { return BluePixelsOf(driver.MainControl(Id::idBtInfo)) > 10; }))
        << "the help glyph is not shown";

    const std::vector<std::wstring> modules = ModulesOf(driver.Process().Handle());
    // The list is the program's own: its executable and the window libraries
    // it loads for showing its window are in it.
    ASSERT_TRUE(Has(modules, L"tessarineprofilemanager.exe")) << modules.size() << " modules read";
    ASSERT_TRUE(Has(modules, L"comctl32.dll"));
    EXPECT_FALSE(Has(modules, L"windowscodecs.dll")) << "the picture decoder (WIC) is loaded";
    EXPECT_FALSE(Has(modules, L"gdiplus.dll")) << "GDI+ is loaded";
}
}  // namespace
