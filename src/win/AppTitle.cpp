/*
 * Builds the message boxes' title and error text.
 */
#include "win/AppTitle.h"

#include <windows.h>

std::wstring ApplicationTitle(std::wstring_view executablePath) {
    // Without a backslash, npos + 1 wraps to 0 and keeps the whole string.
    std::wstring_view name = executablePath.substr(executablePath.find_last_of(L'\\') + 1);
    name = name.substr(0, name.find(L'.'));
    std::wstring title(name);
    if (title.size() > 1) ::CharLowerBuffW(title.data() + 1, static_cast<DWORD>(title.size() - 1));
    return title;
}

std::wstring ErrorBoxText(std::wstring message) {
    // '!' (33) is below '.' (46), so "Failed!" stays unchanged.
    if (!message.empty() && message.back() > L'.') message += L'.';
    return message;
}
