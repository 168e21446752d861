// The floor of the automatic run: a program that only copies the dock's
// three files and ends, with no window at all.
#include "BareCommon.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    BareCopyThreeFiles();
    return 0;
}
