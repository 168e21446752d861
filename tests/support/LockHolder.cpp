// lock_holder PATH [MODE [MS]]: holds the file open, as another program
// holds it, for MS milliseconds (by default until the test that started it
// ends it, a minute at most). MODE says how:
//   exclusive  no sharing at all, as a running dock holds its files
//   scanner    reading, shared for reading and writing but not for deleting,
//              as a virus scanner or the search indexer reads a new file
//   writer     writing, shared for reading only, as a sync client writes a
//              file it brings down
#include <windows.h>

#include <cwchar>
#include <string_view>

#include "common/UniqueHandle.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2 || argc > 4) return 2;
    const std::wstring_view mode = argc >= 3 ? argv[2] : L"exclusive";
    DWORD access = GENERIC_READ | GENERIC_WRITE, share = 0;
    if (mode == L"scanner") {
        access = GENERIC_READ;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    } else if (mode == L"writer") {
        access = GENERIC_WRITE;
        share = FILE_SHARE_READ;
    } else if (mode != L"exclusive") {
        return 2;
    }
    const DWORD holdMs = argc == 4 ? static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) : 60 * 1000;
    // The test looks whether the file is held yet by opening it itself; an
    // open of ours that meets that look is tried again.
    UniqueFileHandle held;
    for (int tries = 0; !held && tries < 500; ++tries) {
        held.reset(::CreateFileW(argv[1], access, share, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!held && ::GetLastError() != ERROR_SHARING_VIOLATION) return 1;
        if (!held) ::Sleep(10);
    }
    if (!held) return 1;
    ::Sleep(holdMs);
    return 0;
}
