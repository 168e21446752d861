#pragma once
// The text of a window or control: a caption, a label, a field's contents.
#include <windows.h>

#include <string>

std::wstring WindowText(HWND window);
