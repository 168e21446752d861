#pragma once
// What the stand-in dock wrote about its starts into "Tessarine.started.txt"
// beside itself: one line per start, "started<TAB>working dir<TAB>arguments",
// and "refused close" each time one started with "/refuse-close" was asked
// to close.
#include <windows.h>

#include <string>
#include <vector>

#include "common/Text.h"
#include "support/TempDockFolder.h"

struct DockStart {
    std::wstring workingDirectory;
    std::wstring arguments;
};

// The starts recorded in dockFolder (with its trailing separator), oldest first.
inline std::vector<DockStart> DockStarts(const std::wstring& dockFolder) {
    std::vector<DockStart> starts;
    const auto bytes = ReadFileBytes(dockFolder + L"Tessarine.started.txt");
    if (!bytes) return starts;
    const std::wstring text = WideFromUtf8(*bytes);
    for (size_t at = 0, end; (end = text.find(L"\r\n", at)) != std::wstring::npos; at = end + 2) {
        const std::wstring line = text.substr(at, end - at);
        const size_t first = line.find(L'\t');
        const size_t second = line.find(L'\t', first + 1);
        if (first == std::wstring::npos || second == std::wstring::npos) continue;
        starts.push_back({line.substr(first + 1, second - first - 1), line.substr(second + 1)});
    }
    return starts;
}

// How often a dock of dockFolder refused to close.
inline size_t CloseRefusals(const std::wstring& dockFolder) {
    const std::string text = ReadFileBytes(dockFolder + L"Tessarine.started.txt").value_or("");
    size_t count = 0;
    for (size_t at = 0; (at = text.find("refused close\r\n", at)) != std::string::npos; at += 1) ++count;
    return count;
}

// Whether two paths name the same folder: Windows compares without regard
// to case, and a trailing separator makes no difference.
inline bool SameFolder(std::wstring a, std::wstring b) {
    while (!a.empty() && a.back() == L'\\') a.pop_back();
    while (!b.empty() && b.back() == L'\\') b.pop_back();
    return ::lstrcmpiW(a.c_str(), b.c_str()) == 0;
}
