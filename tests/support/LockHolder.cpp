// lock_holder PATH: holds the file open without sharing, as a running dock
// holds its files, until the test that started it ends it (a minute at most).
#include <windows.h>

#include "common/UniqueHandle.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    // The test looks whether the file is held yet by opening it itself, with
    // sharing; an open of ours that meets that look is tried again.
    UniqueFileHandle held;
    for (int tries = 0; !held && tries < 500; ++tries) {
        held.reset(::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!held && ::GetLastError() != ERROR_SHARING_VIOLATION) return 1;
        if (!held) ::Sleep(10);
    }
    if (!held) return 1;
    ::Sleep(60 * 1000);
    return 0;
}
