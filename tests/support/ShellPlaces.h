#pragma once
// The places outside the dock folder that the program writes to when the
// user asks: the desktop, the Startup folders and the Run keys, and those it
// reads the shortcut keys of: both desktops and both Start menus. A test
// never lets it write into the machine's own, nor read another shortcut
// than the test's: while a RedirectedShellFolders lives, the test prefix's
// desktops, Start menus and Startup folders (its "User Shell Folders" in the
// registry, which the shell reads at every call, and the
// "Shell Folders" it keeps as a cache) lie in the test's own folder; Run
// values a test sets are taken away again when it ends. Each puts back what
// was there before; what a killed test left is recognised by its folder,
// which is gone, and Windows' own place is put back for it.
#include <windows.h>
#include <objbase.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// COM for the test's thread, which reads the program's shortcuts back
// through the shell's link object.
class ComApartment {
public:
    ComApartment() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { ::CoUninitialize(); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
};

// One registry value set for a test's time, or removed for it (text
// nullopt); the value before comes back at the end.
class ScopedRegistryValue {
public:
    ScopedRegistryValue(HKEY root, std::wstring subKey, std::wstring name, std::optional<std::wstring> text,
                        REGSAM view = 0, DWORD type = REG_SZ);
    // A binary value, as Windows' start-up list keeps them.
    ScopedRegistryValue(HKEY root, std::wstring subKey, std::wstring name, std::vector<BYTE> data);
    ~ScopedRegistryValue();
    // Leaves the value as it is set now when the object ends.
    void Keep() { kept_ = true; }
    ScopedRegistryValue(const ScopedRegistryValue&) = delete;
    ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;

private:
    void Set(DWORD type, const BYTE* data, DWORD size);
    HKEY root_;
    std::wstring subKey_, name_;
    REGSAM view_;
    bool existed_ = false;
    bool kept_ = false;
    DWORD oldType_ = REG_NONE;
    std::vector<BYTE> oldData_;
};

class RedirectedShellFolders {
public:
    // Makes root\Desktop, root\Startup, root\Common Startup, root\Common
    // Desktop, root\Start Menu and root\Common Start Menu (root ends in a
    // separator) and points the folders there. Throws when the shell
    // still finds them elsewhere, before anything could be written there.
    explicit RedirectedShellFolders(const std::wstring& root);
    ~RedirectedShellFolders();
    RedirectedShellFolders(const RedirectedShellFolders&) = delete;
    RedirectedShellFolders& operator=(const RedirectedShellFolders&) = delete;

    // Without a trailing separator, as the shell gives them.
    const std::wstring& Desktop() const { return desktop_; }
    const std::wstring& Startup() const { return startup_; }
    const std::wstring& CommonStartup() const { return commonStartup_; }
    const std::wstring& CommonDesktop() const { return commonDesktop_; }
    const std::wstring& StartMenu() const { return startMenu_; }
    const std::wstring& CommonStartMenu() const { return commonStartMenu_; }

private:
    std::wstring desktop_, startup_, commonStartup_, commonDesktop_, startMenu_, commonStartMenu_;
    std::vector<std::unique_ptr<ScopedRegistryValue>> values_;
};

// The key under which the shell keeps the user's folders, under HKCU and
// HKLM alike.
inline constexpr wchar_t kUserShellFoldersKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
