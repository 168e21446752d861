#pragma once
// The program's arguments, read from its command line the way the program
// reads them.
#include <string>
#include <string_view>
#include <vector>

// Splits a command line as the program reads its arguments: arguments are
// separated by characters of code 32 or below outside double quotes; before
// each argument such characters and a pair of double quotes standing together
// are skipped; the double quotes inside an argument are removed. Element 0 is
// the program's own path.
std::vector<std::wstring> SplitArguments(std::wstring_view commandLine);

// The arguments that follow a program's path (a shortcut's, a Run value's),
// split as SplitArguments splits a whole command line, with a stand-in for
// the path as element 0: the run mode's rules read them as the program
// reads its own.
std::vector<std::wstring> SplitArgumentsAfterProgram(std::wstring_view arguments);
