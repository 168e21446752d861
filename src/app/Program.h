#pragma once
// The program's whole run, from the library search to the end of the
// message loop. main calls it; the benchmark calls it too, to see when each
// step of the start ends.
#include <windows.h>

#include <functional>

// step is called as each step ends: "initialize", "main window", "name
// dialog", "info window", "run". Returns the exit code.
int RunProgram(HINSTANCE instance, int showCommand, const std::function<void(const char* step)>& stepEnded = {});
