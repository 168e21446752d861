/*
 * Splits a command line into program and parameters and passes both to the shell, returning
 * whether it started. Blanks are trimmed from the whole line first, so that a quote after leading
 * blanks is still found, and then from each quoted part.
 */
#include "dock/Launcher.h"

#include "common/Shell.h"

namespace {
std::wstring_view StripBlanksAndControls(std::wstring_view text) {
    auto isBlankOrControl = [](wchar_t c) { return c <= L' '; };
    while (!text.empty() && isBlankOrControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlankOrControl(text.back())) text.remove_suffix(1);
    return text;
}
}  // namespace

LaunchParts SplitCommandLine(std::wstring_view commandLine) {
    const std::wstring_view text = StripBlanksAndControls(commandLine);
    if (!text.empty() && text.front() == L'"') {
        const size_t closing = text.find(L'"', 1);
        // "C:\a b\x.exe" /s in this form gives C:\a b\x.exe and /s. Without the quotes the whole
        // line is the program, so a bare path with blanks stays intact.
        if (closing != std::wstring_view::npos)
            return {std::wstring(StripBlanksAndControls(text.substr(1, closing - 1))),
                    std::wstring(StripBlanksAndControls(text.substr(closing + 1)))};
    }
    return {std::wstring(text), L""};
}

bool LaunchCommand(std::wstring_view commandLine, HWND owner, const std::wstring& workingDirectory) {
    const LaunchParts parts = SplitCommandLine(commandLine);
    return ExecuteWithoutShellBoxes(owner, L"open", parts.program.c_str(), parts.parameters.c_str(),
                                    workingDirectory.empty() ? nullptr : workingDirectory.c_str(), SW_SHOWNORMAL);
}
