/*
 * Writes Wine's per-user registry value Managed = "N" under each listed program's own key, and
 * deletes those keys again at exit. One function-local static object ties both ends together: the
 * first call constructs it and so writes the values, and its destructor removes them when the
 * process ends normally.
 */
#include "support/UnmanagedWindows.h"

#include <windows.h>

#include <string>

namespace {
constexpr const wchar_t* kPrograms[] = {L"TessarineProfileManager.exe", L"Tessarine.exe"};

std::wstring ProgramSettings(const wchar_t* program) {
    return std::wstring(L"Software\\Wine\\AppDefaults\\") + program;
}

// Takes the setting away again when the test program ends.
class Unmanaged {
public:
    Unmanaged() {
        for (const wchar_t* program : kPrograms) {
            HKEY key = nullptr;
            const std::wstring x11 = ProgramSettings(program) + L"\\X11 Driver";
            if (::RegCreateKeyExW(HKEY_CURRENT_USER, x11.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr) != ERROR_SUCCESS)
                continue;  // slower, not wrong
            // An array, not a pointer, so that sizeof counts the ending null which REG_SZ data
            // must include.
            const wchar_t no[] = L"N";
            ::RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(no), sizeof no);
            ::RegCloseKey(key);
        }
    }
    // RegDeleteKeyW refuses a key that still has subkeys, so "X11 Driver" has to go before the
    // program's key above it.
    ~Unmanaged() {
        for (const wchar_t* program : kPrograms) {
            ::RegDeleteKeyW(HKEY_CURRENT_USER, (ProgramSettings(program) + L"\\X11 Driver").c_str());
            ::RegDeleteKeyW(HKEY_CURRENT_USER, ProgramSettings(program).c_str());
        }
    }
    Unmanaged(const Unmanaged&) = delete;
    Unmanaged& operator=(const Unmanaged&) = delete;
};
}  // namespace

void LeaveProgramWindowsUnmanaged() { static const Unmanaged setting; }
