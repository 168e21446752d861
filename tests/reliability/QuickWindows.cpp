// Under Xvfb there is no window manager, and Wine waits up to two seconds
// for one to withdraw every managed window it hides: each closing of the
// name dialog would cost that. For the runs of this test program Wine is
// told to leave the real program's windows unmanaged (its per-program
// setting in this test prefix's registry); the program's own behaviour is
// the same either way. The setting goes again when the tests end.
#include <windows.h>

#include <gtest/gtest.h>

namespace {
constexpr wchar_t kProgramSettings[] = L"Software\\Wine\\AppDefaults\\TessarineProfileManager.exe";
constexpr wchar_t kX11Settings[] = L"Software\\Wine\\AppDefaults\\TessarineProfileManager.exe\\X11 Driver";

class UnmanagedProgramWindows : public ::testing::Environment {
public:
    void SetUp() override {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, kX11Settings, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;  // slower, not wrong
        const wchar_t no[] = L"N";
        ::RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(no), sizeof no);
        ::RegCloseKey(key);
    }
    void TearDown() override {
        ::RegDeleteKeyW(HKEY_CURRENT_USER, kX11Settings);
        ::RegDeleteKeyW(HKEY_CURRENT_USER, kProgramSettings);
    }
};

[[maybe_unused]] ::testing::Environment* const kUnmanaged =
    ::testing::AddGlobalTestEnvironment(new UnmanagedProgramWindows);
}  // namespace
