#pragma once
// The full path of the running executable: where the program folder and the
// application title come from.
#include <string>

// Throws when the path cannot be read.
std::wstring OwnExecutablePath();
