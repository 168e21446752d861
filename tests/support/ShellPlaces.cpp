/*
 * Sets registry values for the time of a test and, built on that, points six shell folders into
 * the test's own folder. A scoped value reads what was there before it writes, and its destructor
 * puts that back or removes the value if there was none. The redirection holds twelve such values
 * in one vector, two for each folder, so clearing the vector undoes it. The shell is asked about a
 * folder only after both of its values are set.
 */
#include "support/ShellPlaces.h"

#include <knownfolders.h>

#include <memory>
#include <stdexcept>

#include "common/FileNames.h"
#include "common/Registry.h"
#include "common/Shell.h"
#include "common/Text.h"
#include "support/TempDockFolder.h"

// The old value has to be read before Set runs. existed_ stays false when no value of that name is
// found, and the destructor then removes the value instead of writing one back.
ScopedRegistryValue::ScopedRegistryValue(HKEY root, std::wstring subKey, std::wstring name,
                                         std::optional<std::wstring> text, REGSAM view, DWORD type)
    : root_(root), subKey_(std::move(subKey)), name_(std::move(name)), view_(view) {
    for (const RegistryValue& old : RegistryValues(root_, subKey_.c_str(), view_)) {
        if (!SameFileName(old.name, name_)) continue;
        existed_ = true;
        oldType_ = old.type;
        oldData_ = old.data;
    }
    // The size is in bytes and takes in the closing null, as a string in the registry needs: a
    // text of 4 characters gives (4 + 1) * 2 = 10.
    if (text)
        Set(type, reinterpret_cast<const BYTE*>(text->c_str()), static_cast<DWORD>((text->size() + 1) * sizeof(wchar_t)));
    else
        Set(REG_NONE, nullptr, 0);
}

// The constructor it hands on to saves the old value and removes it. From then on the object
// counts as made, so if the Set below throws, the destructor still puts the old value back.
ScopedRegistryValue::ScopedRegistryValue(HKEY root, std::wstring subKey, std::wstring name, std::vector<BYTE> data)
    : ScopedRegistryValue(root, std::move(subKey), std::move(name), std::nullopt) {
    Set(REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
}

ScopedRegistryValue::~ScopedRegistryValue() {
    if (kept_) return;
    if (existed_)
        Set(oldType_, oldData_.data(), static_cast<DWORD>(oldData_.size()));
    else
        Set(REG_NONE, nullptr, 0);
}

// REG_NONE with no data removes the value.
void ScopedRegistryValue::Set(DWORD type, const BYTE* data, DWORD size) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(root_, subKey_.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view_, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot open the registry key " + Utf8FromWide(subKey_));
    const LONG result = type == REG_NONE && !data ? ::RegDeleteValueW(key, name_.c_str())
                                                  : ::RegSetValueExW(key, name_.c_str(), 0, type, data, size);
    ::RegCloseKey(key);
    // Removing a value that is not there ends with ERROR_FILE_NOT_FOUND, which is the state asked
    // for and no failure. The key is closed before this, as a throw would skip it.
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
        throw std::runtime_error("cannot set the registry value " + Utf8FromWide(name_));
}

namespace {
// The shell's cache of where the folders are, which it writes as it finds
// them; put back too.
constexpr wchar_t kShellFoldersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A test that was killed could not put the folders back: they still name
// its own folder, which is gone with it. Windows' own place is put back
// first, so that this test restores that and not the dead one's.
void PutBackWhatAKilledTestLeft(HKEY root, const wchar_t* value, const wchar_t* windowsDefault) {
    for (const RegistryValue& found : RegistryValues(root, kUserShellFoldersKey)) {
        if (!SameFileName(found.name, value)) continue;
        const std::wstring now = found.Text();
        // Only a path whose folder is gone counts as left over; an empty value or a folder that
        // exists is left alone.
        if (now.empty() || FolderExists(now)) return;
        // Without Keep the temporary object would put the dead path back at the end of this very
        // statement. The text holds a variable, so it has to be REG_EXPAND_SZ; the cache gets a
        // plain string with the variable expanded.
        ScopedRegistryValue(root, kUserShellFoldersKey, value, windowsDefault, 0, REG_EXPAND_SZ).Keep();
        ScopedRegistryValue(root, kShellFoldersKey, value, WithVariablesExpanded(windowsDefault)).Keep();
        return;
    }
}
}  // namespace

// If this throws halfway, the destructor does not run, but values_ is destroyed as a finished
// member, so the values set so far still go back.
RedirectedShellFolders::RedirectedShellFolders(const std::wstring& root)
    : desktop_(root + L"Desktop"), startup_(root + L"Startup"), commonStartup_(root + L"Common Startup"),
      commonDesktop_(root + L"Common Desktop"), startMenu_(root + L"Start Menu"),
      commonStartMenu_(root + L"Common Start Menu") {
    struct Folder {
        HKEY root;
        const wchar_t* value;
        const wchar_t* windowsDefault;
        const std::wstring* path;
        const KNOWNFOLDERID* id;
    };
    const Folder folders[] = {
        {HKEY_CURRENT_USER, L"Desktop", L"%USERPROFILE%\\Desktop", &desktop_, &FOLDERID_Desktop},
        {HKEY_CURRENT_USER, L"Startup",
         L"%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup", &startup_,
         &FOLDERID_Startup},
        {HKEY_LOCAL_MACHINE, L"Common Startup", L"%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs\\Startup",
         &commonStartup_, &FOLDERID_CommonStartup},
        {HKEY_LOCAL_MACHINE, L"Common Desktop", L"%PUBLIC%\\Desktop", &commonDesktop_, &FOLDERID_PublicDesktop},
        {HKEY_CURRENT_USER, L"Start Menu", L"%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu",
         &startMenu_, &FOLDERID_StartMenu},
        {HKEY_LOCAL_MACHINE, L"Common Start Menu", L"%ProgramData%\\Microsoft\\Windows\\Start Menu",
         &commonStartMenu_, &FOLDERID_CommonStartMenu}};
    for (const Folder& folder : folders) {
        MakeFolder(*folder.path);
        PutBackWhatAKilledTestLeft(folder.root, folder.value, folder.windowsDefault);
        values_.push_back(std::make_unique<ScopedRegistryValue>(folder.root, kShellFoldersKey, folder.value,
                                                                *folder.path));
        values_.push_back(std::make_unique<ScopedRegistryValue>(folder.root, kUserShellFoldersKey, folder.value,
                                                                *folder.path, 0, REG_EXPAND_SZ));
        // The program asks the shell as this does; a folder it would still
        // find elsewhere stops the test here.
        if (!SamePath(KnownFolderPath(*folder.id), *folder.path))
            throw std::runtime_error("the shell does not find " + Utf8FromWide(folder.value) + " in the test's folder");
    }
}

RedirectedShellFolders::~RedirectedShellFolders() {
    // The values go back first, the folders with the test's folder.
    values_.clear();
}
