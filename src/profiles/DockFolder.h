#pragma once
// The folder layout is the program's whole data model: the dock, its three
// live files and our program lie in one folder, and each profile is a
// subfolder of "profiles" beside them holding copies of the three files.
// Every path is built from the program folder, never from the working
// directory.
#include <array>
#include <string>
#include <string_view>

#include "dock/DockExecutable.h"

// The dock's data files, in the order every operation handles them.
inline constexpr std::array<std::wstring_view, 3> kProfileFileSet = {
    L"DockItems.xml", L"DockletsData.xml", L"Settings.xml"};

inline constexpr std::wstring_view kProfilesFolderName = L"profiles";

class DockFolder {
public:
    // programFolder may be given with or without its trailing separator.
    explicit DockFolder(std::wstring programFolder);

    // The folder of the running executable, taken from its own full path.
    static DockFolder OfThisProgram();

    // {program folder}, ending in a separator.
    const std::wstring& Program() const noexcept { return program_; }
    // {program folder}profiles\ , ending in a separator.
    std::wstring Profiles() const;
    // {program folder}profiles\name , the profile's folder, no trailing separator.
    std::wstring Profile(std::wstring_view name) const;
    // {program folder}file , a live data file.
    std::wstring LiveFile(std::wstring_view file) const;
    // {program folder}profiles\name\file , a saved data file.
    std::wstring SavedFile(std::wstring_view name, std::wstring_view file) const;
    // {program folder}Tessarine.exe
    std::wstring DockExecutable() const;

private:
    std::wstring program_;
};
