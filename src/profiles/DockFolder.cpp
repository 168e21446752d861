#include "profiles/DockFolder.h"

#include "common/OwnPath.h"

namespace {
bool EndsInSeparator(const std::wstring& path) {
    return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}
}  // namespace

DockFolder::DockFolder(std::wstring programFolder) : program_(std::move(programFolder)) {
    if (!EndsInSeparator(program_)) program_ += L'\\';
}

DockFolder DockFolder::OfThisProgram() {
    const std::wstring path = OwnExecutablePath();
    return DockFolder(path.substr(0, path.find_last_of(L'\\') + 1));
}

std::wstring DockFolder::Profiles() const {
    return program_ + std::wstring(kProfilesFolderName) + L'\\';
}

std::wstring DockFolder::Profile(std::wstring_view name) const {
    return Profiles() + std::wstring(name);
}

std::wstring DockFolder::LiveFile(std::wstring_view file) const {
    return program_ + std::wstring(file);
}

std::wstring DockFolder::SavedFile(std::wstring_view name, std::wstring_view file) const {
    return Profile(name) + L'\\' + std::wstring(file);
}

std::wstring DockFolder::DockExecutable() const {
    return LiveFile(kDockExecutableName);
}
