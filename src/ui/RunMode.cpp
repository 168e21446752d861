/*
 * Tests for auto mode through FirstArgument, whose empty result for a missing argument never
 * matches.
 */
#include "ui/RunMode.h"

std::wstring FirstArgument(const std::vector<std::wstring>& arguments) {
    return arguments.size() > 1 ? arguments[1] : std::wstring();
}

bool IsAutoMode(const std::vector<std::wstring>& arguments) { return FirstArgument(arguments) == L"/auto"; }
