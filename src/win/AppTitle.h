#pragma once
// The application title: the caption of every message box and the text of
// the taskbar button. It comes from the executable's file name: the part
// after the last backslash, cut at its first full stop, every character after
// the first in lower case ("TessarineProfileManager.exe" gives
// "Tessarineprofilemanager").
#include <string>
#include <string_view>

std::wstring ApplicationTitle(std::wstring_view executablePath);

// The text of the unhandled-error box: the error's message, with a full stop
// added when it is not empty and ends in a character above the full stop.
std::wstring ErrorBoxText(std::wstring message);
