/*
 * Recognises the run mode from the split arguments and takes its parameters out by position, with
 * the program's path counted as element 0.
 */
#include "common/RunMode.h"

std::wstring FirstArgument(const std::vector<std::wstring>& arguments) {
    return arguments.size() > 1 ? arguments[1] : std::wstring();
}

bool IsAutoMode(const std::vector<std::wstring>& arguments) { return FirstArgument(arguments) == L"/auto"; }

std::optional<RestoreCommand> RestoreCommandOf(const std::vector<std::wstring>& arguments) {
    if (FirstArgument(arguments) != L"/restore" || arguments.size() < 3) return std::nullopt;
    // scopeIndex starts empty and stays so unless a case below fits: four elements ending in
    // "/items" give 1, five elements give nothing.
    RestoreCommand command{arguments[2], std::nullopt};
    if (arguments.size() == 3)
        command.scopeIndex = 2;
    else if (arguments.size() == 4 && arguments[3] == L"/settings")
        command.scopeIndex = 0;
    else if (arguments.size() == 4 && arguments[3] == L"/items")
        command.scopeIndex = 1;
    return command;
}

std::optional<ExportCommand> ExportCommandOf(const std::vector<std::wstring>& arguments) {
    if (FirstArgument(arguments) != L"/export" || arguments.size() < 4) return std::nullopt;
    // Four elements are the program, "/export", name and file; a fifth makes understood false.
    return ExportCommand{arguments[2], arguments[3], arguments.size() == 4};
}
