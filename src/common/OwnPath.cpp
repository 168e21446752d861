#include "common/OwnPath.h"

#include <windows.h>

#include <stdexcept>

std::wstring OwnExecutablePath() {
    // GetModuleFileNameW cuts the path silently when the buffer is too small,
    // so grow it until the whole path fits: dock folders can be deep.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) throw std::runtime_error("The program's own path could not be read");
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}
