#pragma once
// Conversions between the wide text Windows takes and the UTF-8 of
// exception messages, and small pieces of the program's texts.
#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The system's own wording for a Win32 error code, without the trailing
// line break, or "error N" when the system has none.
std::wstring SystemErrorText(unsigned long code);

// text with its environment variables ("%ProgramData%") expanded; as it
// is when it cannot be.
std::wstring WithVariablesExpanded(const std::wstring& text);

// text in double quotes, as the program's lines and arguments name a profile,
// a shortcut or a path.
std::wstring Quoted(std::wstring_view text);
