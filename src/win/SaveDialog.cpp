#include "win/SaveDialog.h"

#include <commdlg.h>

#include <vector>

#include "common/SystemLibrary.h"

std::optional<std::wstring> AskWhereToSave(HWND owner, const std::wstring& suggested, const std::wstring& kind,
                                           const std::wstring& extension) {
    static const auto getSaveFileName =
        SystemFunction<decltype(&::GetSaveFileNameW)>(LoadSystemLibrary(L"comdlg32.dll"), "GetSaveFileNameW");
    if (!getSaveFileName) return std::nullopt;
    // The filter: pairs of a text and its pattern, each ended by a nought,
    // the list by another.
    std::wstring filter = kind + L" (*." + extension + L")" + L'\0' + L"*." + extension + L'\0';
    filter += L'\0';
    std::vector<wchar_t> file(32768, L'\0');
    suggested.copy(file.data(), std::min(suggested.size(), file.size() - 1));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = extension.c_str();
    // The working folder stays the program's: the dock is started there.
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_HIDEREADONLY;
    if (!getSaveFileName(&dialog)) return std::nullopt;
    return std::wstring(file.data());
}
