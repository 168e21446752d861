#pragma once
// The system's Save dialog, from its library loaded when first needed: a
// start that exports nothing never loads it.
#include <windows.h>

#include <optional>
#include <string>

// Asks where to save a file of one kind: suggested is the name the dialog
// offers, kind the filter's text ("Zip archives") and extension the kind's
// ("zip"), added to a name typed without it. The dialog asks before an
// existing file is replaced. The full path, or nothing when the user
// cancelled or the dialog could not be shown.
std::optional<std::wstring> AskWhereToSave(HWND owner, const std::wstring& suggested, const std::wstring& kind,
                                           const std::wstring& extension);
