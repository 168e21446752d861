#pragma once
// The program's whole run, from the library search to the end of the
// message loop. main calls it; the benchmark calls it too, to see when each
// step of the start ends (common/StartSteps.h).
#include <windows.h>

// Returns the exit code.
int RunProgram(HINSTANCE instance, int showCommand);
