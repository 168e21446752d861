#include "common/Shell.h"

#include <objbase.h>

#include <map>
#include <utility>

#include "common/SystemLibrary.h"

namespace {
struct ShellLibrary {
    decltype(&::SHFileOperationW) fileOperation = nullptr;
    decltype(&::ShellExecuteW) execute = nullptr;
    decltype(&::ShellExecuteExW) executeEx = nullptr;
    decltype(&::SHGetKnownFolderPath) knownFolderPath = nullptr;
    decltype(&::SHQueryRecycleBinW) queryRecycleBin = nullptr;

    ShellLibrary() {
        const HMODULE library = LoadSystemLibrary(L"shell32.dll");
        fileOperation = SystemFunction<decltype(fileOperation)>(library, "SHFileOperationW");
        execute = SystemFunction<decltype(execute)>(library, "ShellExecuteW");
        executeEx = SystemFunction<decltype(executeEx)>(library, "ShellExecuteExW");
        knownFolderPath = SystemFunction<decltype(knownFolderPath)>(library, "SHGetKnownFolderPath");
        queryRecycleBin = SystemFunction<decltype(queryRecycleBin)>(library, "SHQueryRecycleBinW");
    }
};

const ShellLibrary& Library() {
    static const ShellLibrary library;
    return library;
}
}  // namespace

int ShellFileOperation(SHFILEOPSTRUCTW& operation) {
    const auto fileOperation = Library().fileOperation;
    return fileOperation ? fileOperation(&operation) : ERROR_MOD_NOT_FOUND;
}

bool DriveHasRecycleBin(const std::wstring& path) {
    // A network share or a removable drive keeps none: the shell deletes
    // from them for good even when asked to recycle.
    std::wstring root(MAX_PATH + 1, L'\0');
    if (!::GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) return false;
    root.resize(std::char_traits<wchar_t>::length(root.c_str()));
    if (::GetDriveTypeW(root.c_str()) != DRIVE_FIXED) return false;
    // The shell answers by counting what the bin holds, which takes longer
    // the fuller it is; a drive keeps its bin while the program runs. Asked
    // from the window's one thread only.
    static std::map<std::wstring, bool> known;
    if (const auto found = known.find(root); found != known.end()) return found->second;
    const auto queryRecycleBin = Library().queryRecycleBin;
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    return known[root] = queryRecycleBin && SUCCEEDED(queryRecycleBin(root.c_str(), &info));
}

HINSTANCE ExecuteThroughShell(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                              const wchar_t* directory, int show) {
    const auto execute = Library().execute;
    return execute ? execute(owner, verb, file, parameters, directory, show) : nullptr;
}

bool ExecuteWithoutShellBoxes(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                              const wchar_t* directory, int show) {
    const auto executeEx = Library().executeEx;
    if (!executeEx) return false;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // No async hand-over either: the switch and the automatic run end right
    // after the start, which must not go with them.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = owner;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = show;
    return executeEx(&info) != FALSE;
}

bool OpenInExplorer(HWND owner, const std::wstring& folder) {
    return StartedByShell(ExecuteThroughShell(owner, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

std::wstring KnownFolderPath(const KNOWNFOLDERID& folder, bool create) {
    const auto knownFolderPath = Library().knownFolderPath;
    if (!knownFolderPath) return {};
    PWSTR path = nullptr;
    HRESULT result = knownFolderPath(folder, create ? static_cast<DWORD>(KF_FLAG_CREATE) : 0u, nullptr, &path);
    // Asking for it made never loses a folder that exists: a shell that
    // refuses the flag itself is asked again without it.
    if (create && FAILED(result)) {
        ::CoTaskMemFree(std::exchange(path, nullptr));
        result = knownFolderPath(folder, 0, nullptr, &path);
    }
    std::wstring found = SUCCEEDED(result) && path ? path : L"";
    // The shell hands the text over in COM's memory, even when it failed.
    ::CoTaskMemFree(path);
    while (found.size() > 3 && found.back() == L'\\') found.pop_back();
    return found;
}
