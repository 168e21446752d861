#pragma once
// The text of a window or control: a caption, a label, a field's contents.
#include <windows.h>

#include <string>

std::wstring WindowText(HWND window);

// The text of a list box's item: a name the list shows. Empty for an index
// it does not have.
std::wstring ListItemText(HWND list, int index);
