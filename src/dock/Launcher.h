#pragma once
// Starting a program from a command line through the shell, the way the dock
// is started after a restore and after the automatic backup run.
#include <windows.h>

#include <string>
#include <string_view>

// A command line split into the program and its parameters.
struct LaunchParts {
    std::wstring program;
    std::wstring parameters;
    bool operator==(const LaunchParts&) const = default;
};

// Leading and trailing blanks and control characters (codes up to 32) go;
// a program in double quotes is taken from between them and what follows
// the closing quote are its parameters. Anything else, a lone opening quote
// included, is the program as a whole, with no parameters.
LaunchParts SplitCommandLine(std::wstring_view commandLine);

// Asks the shell to open the program of commandLine with its parameters, in
// workingDirectory (empty: ours), owned by owner. Does not wait and shows
// nothing, no box of the shell's either: a program that is missing or cannot
// run simply does not start, and the caller tells it (the window's red line,
// the switch's exit code), where a box of the shell's would come up while the
// folder's turn is held. True when the shell started it.
bool LaunchCommand(std::wstring_view commandLine, HWND owner, const std::wstring& workingDirectory);
