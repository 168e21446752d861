#pragma once
// The run mode is chosen by the first command-line argument alone.
#include <string>
#include <string_view>
#include <vector>

// Splits a command line as the program reads its arguments: arguments are
// separated by characters of code 32 or below outside double quotes; before
// each argument such characters and a pair of double quotes standing together
// are skipped; the double quotes inside an argument are removed. Element 0 is
// the program's own path.
std::vector<std::wstring> SplitArguments(std::wstring_view commandLine);

// The argument after the program's own path, or empty when there is none.
std::wstring FirstArgument(std::wstring_view commandLine);

// Auto mode: the first argument is exactly "/auto" (case-sensitive);
// further arguments are ignored.
bool IsAutoMode(std::wstring_view commandLine);
