#pragma once
// Conversions between the wide text Windows takes and the UTF-8 of
// exception messages, and small pieces of the program's texts.
#include <optional>
#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// Bytes of a file or an archive in the code page given, exactly: nothing
// when they are not valid in it (UTF-8 that is not), so that text turned
// back into bytes gives the same bytes.
std::optional<std::wstring> WideFromCodePage(std::string_view bytes, unsigned codePage);

// The system's own wording for a Win32 error code, without the trailing
// line break, or "error N" when the system has none.
std::wstring SystemErrorText(unsigned long code);

// text with its environment variables ("%ProgramData%") expanded; as it
// is when it cannot be.
std::wstring WithVariablesExpanded(const std::wstring& text);

// text in double quotes, as the program's lines and arguments name a profile,
// a shortcut or a path.
std::wstring Quoted(std::wstring_view text);

// The most characters of a name that a line or a message box shows whole:
// a longer one would stretch a box past the screen and push its reason out
// of sight.
inline constexpr std::size_t kLongestShownName = 60;

// name as a line or a box names a profile, a shortcut or what the user
// typed: as it is up to kLongestShownName characters, else its first
// kLongestShownName and "...". Characters are counted as the user sees
// them: a surrogate pair is one, never cut in half.
std::wstring ShownName(std::wstring_view name);

// ShownName in double quotes, as the lines name it.
std::wstring QuotedName(std::wstring_view name);
