// lock_holder PATH: holds the file open without sharing, as a running dock
// holds its files, until the test that started it ends it (a minute at most).
#include <windows.h>

#include "common/UniqueHandle.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const UniqueFileHandle held(
        ::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!held) return 1;
    ::Sleep(60 * 1000);
    return 0;
}
