// The floor of our imports: a program that does nothing, but loads the same
// Windows DLLs as the product imports (common controls, shell, COM, GDI)
// and carries its manifest. What Wine spends before the product's first
// line of code runs.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    // Never true when run by the benchmark; makes the linker keep each import.
    if (commandLine[0] == L'\x1') {
        ::InitCommonControls();
        ::ShellExecuteW(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
        ::CoInitialize(nullptr);
        ::GetStockObject(0);
    }
    return 0;
}
