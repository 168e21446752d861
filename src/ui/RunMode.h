#pragma once
// The run mode is chosen by the first argument alone.
#include <string>
#include <vector>

// The argument after the program's own path (arguments[0]), or empty when
// there is none.
std::wstring FirstArgument(const std::vector<std::wstring>& arguments);

// Auto mode: the first argument is exactly "/auto" (case-sensitive);
// further arguments are ignored.
bool IsAutoMode(const std::vector<std::wstring>& arguments);
