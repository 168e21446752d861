#include "support/StandInDock.h"

bool StartStandInDock(std::unique_ptr<ChildProcess>& dock, const std::wstring& exe, const std::wstring& arguments) {
    const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
    // Its window, not its first wait for input, is what a test needs: a
    // close request goes to the window.
    dock = std::make_unique<ChildProcess>(exe, arguments, folder, false);
    return WaitUntil([&] { return !TopLevelWindowsOf(dock->Id(), true).empty(); });
}
