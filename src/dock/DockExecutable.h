#pragma once
// The dock's executable: the name it is found by among the running processes
// and started from in its own folder.
#include <string_view>

inline constexpr std::wstring_view kDockExecutableName = L"Tessarine.exe";
