#pragma once
// What the bare benchmark programs share: their own folder, found the way
// the product finds its own, and the copy of the dock's three files that
// an automatic run makes.
#include <windows.h>

#include <string>

inline std::wstring BareOwnFolder() {
    wchar_t path[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring own(path, length);
    return own.substr(0, own.find_last_of(L'\\') + 1);
}

// Copies the live files into profiles\autobackup-1 beside the program.
inline void BareCopyThreeFiles() {
    const std::wstring folder = BareOwnFolder();
    const std::wstring target = folder + L"profiles\\autobackup-1\\";
    ::CreateDirectoryW((folder + L"profiles").c_str(), nullptr);
    ::CreateDirectoryW(target.c_str(), nullptr);
    for (const wchar_t* name : {L"DockItems.xml", L"DockletsData.xml", L"Settings.xml"})
        ::CopyFileW((folder + name).c_str(), (target + name).c_str(), FALSE);
}
