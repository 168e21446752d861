#pragma once
// The run mode is chosen by the first argument alone.
#include <optional>
#include <string>
#include <vector>

// The argument after the program's own path (arguments[0]), or empty when
// there is none.
std::wstring FirstArgument(const std::vector<std::wstring>& arguments);

// Auto mode: the first argument is exactly "/auto" (case-sensitive);
// further arguments are ignored.
bool IsAutoMode(const std::vector<std::wstring>& arguments);

// "/restore NAME [/settings | /items]": switch to a profile without a window.
struct RestoreCommand {
    std::wstring name;
    // The restore options' index: 0 for "/settings", 1 for "/items", 2 (the
    // complete profile) when nothing follows the name. Nothing when anything
    // else follows it, which is refused like a bad name.
    std::optional<int> scopeIndex;
    bool operator==(const RestoreCommand&) const = default;
};

// The command when the first argument is exactly "/restore" (case-sensitive,
// like "/auto") and a name follows it; nothing otherwise, so that "/restore"
// alone opens the window as any other first argument does.
std::optional<RestoreCommand> RestoreCommandOf(const std::vector<std::wstring>& arguments);

// "/export NAME FILE": put a profile into one archive without a window.
struct ExportCommand {
    std::wstring name;
    std::wstring file;
    // False when anything follows FILE, which is refused like a bad name.
    bool understood = true;
    bool operator==(const ExportCommand&) const = default;
};

// The command when the first argument is exactly "/export" and a name and a
// file follow it; nothing otherwise, so that too few arguments open the
// window as any other first argument does.
std::optional<ExportCommand> ExportCommandOf(const std::vector<std::wstring>& arguments);
