/*
 * Reads the values of one registry key through four advapi32 functions fetched at run time.
 * RegistryValues opens the key, measures its longest name and data, then copies the values out one
 * by one; RegistryValue::Text turns the raw bytes of one into a string when asked. The function
 * pointers sit in one shared object filled on first use, and both the reading and the closing of a
 * key go through it.
 */
#include "common/Registry.h"

#include "common/SystemLibrary.h"
#include "common/Text.h"
#include "common/UniqueHandle.h"

namespace {
struct RegistryLibrary {
    decltype(&::RegOpenKeyExW) openKey = nullptr;
    decltype(&::RegQueryInfoKeyW) queryInfo = nullptr;
    decltype(&::RegEnumValueW) enumValue = nullptr;
    decltype(&::RegCloseKey) closeKey = nullptr;

    RegistryLibrary() {
        const HMODULE library = LoadSystemLibrary(L"advapi32.dll");
        openKey = SystemFunction<decltype(openKey)>(library, "RegOpenKeyExW");
        queryInfo = SystemFunction<decltype(queryInfo)>(library, "RegQueryInfoKeyW");
        enumValue = SystemFunction<decltype(enumValue)>(library, "RegEnumValueW");
        closeKey = SystemFunction<decltype(closeKey)>(library, "RegCloseKey");
    }
    // One missing function rules out the whole set, so that no key is opened that could not be
    // closed.
    bool Complete() const noexcept { return openKey && queryInfo && enumValue && closeKey; }
};

const RegistryLibrary& Library() {
    // Made on the first call and then kept, so a failed load is not tried again.
    static const RegistryLibrary library;
    return library;
}

struct RegistryKeyTraits {
    using Type = HKEY;
    static Type Empty() noexcept { return nullptr; }
    // Only ever made once the library was loaded.
    static void Close(Type key) noexcept { Library().closeKey(key); }
};
using UniqueRegistryKey = UniqueResource<RegistryKeyTraits>;
}  // namespace

std::wstring RegistryValue::Text() const {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
    // The size counts bytes and wchar_t takes two on Windows; an odd last byte falls away, so 7
    // bytes give 3 characters.
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    // Stored with its terminating null, or without one.
    text = text.substr(0, text.find(L'\0'));
    return type == REG_SZ ? text : WithVariablesExpanded(text);
}

std::vector<RegistryValue> RegistryValues(HKEY root, const wchar_t* subKey, REGSAM view) {
    const RegistryLibrary& library = Library();
    if (!library.Complete()) return {};
    HKEY opened = nullptr;
    if (library.openKey(root, subKey, 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS) return {};
    const UniqueRegistryKey key(opened);
    DWORD count = 0, longestName = 0, longestData = 0;
    if (library.queryInfo(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                          &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return {};
    std::vector<RegistryValue> values;
    // The measured length leaves out the terminating null, which the call writes too: a longest
    // name of 3 needs 4 characters.
    std::wstring name(longestName + 1, L'\0');
    std::vector<BYTE> data(longestData);
    for (DWORD index = 0; index < count; ++index) {
        // Both sizes are set anew for each value, because the call overwrites them with what it
        // found; left over from a short value, they would make a longer one fail.
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        RegistryValue value;
        // A value that changed size since the key was measured is passed by;
        // the others are still read.
        if (library.enumValue(key.get(), index, name.data(), &nameLength, nullptr, &value.type, data.data(),
                              &dataSize) != ERROR_SUCCESS)
            continue;
        value.name.assign(name.data(), nameLength);
        value.data.assign(data.begin(), data.begin() + dataSize);
        values.push_back(std::move(value));
    }
    return values;
}
