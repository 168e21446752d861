#include "common/CommandLine.h"

namespace {
constexpr bool IsSeparator(wchar_t c) { return c != L'\0' && c <= L' '; }

// Reads one argument starting at pos, moving pos past it. Returns false when
// nothing is left.
bool NextArgument(std::wstring_view line, size_t& pos, std::wstring& argument) {
    for (;;) {
        while (pos < line.size() && IsSeparator(line[pos])) ++pos;
        if (pos + 1 < line.size() && line[pos] == L'"' && line[pos + 1] == L'"')
            pos += 2;
        else
            break;
    }
    if (pos >= line.size()) return false;
    argument.clear();
    while (pos < line.size() && line[pos] > L' ') {
        if (line[pos] == L'"') {
            ++pos;
            while (pos < line.size() && line[pos] != L'"') argument += line[pos++];
            if (pos < line.size()) ++pos;
        } else {
            argument += line[pos++];
        }
    }
    return true;
}
}  // namespace

std::vector<std::wstring> SplitArguments(std::wstring_view commandLine) {
    // A command line can carry a null; nothing after it counts.
    commandLine = commandLine.substr(0, commandLine.find(L'\0'));
    std::vector<std::wstring> arguments;
    size_t pos = 0;
    std::wstring argument;
    while (NextArgument(commandLine, pos, argument)) arguments.push_back(argument);
    return arguments;
}

std::vector<std::wstring> SplitArgumentsAfterProgram(std::wstring_view arguments) {
    return SplitArguments(L"program " + std::wstring(arguments));
}
