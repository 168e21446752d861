#include "common/Shell.h"

#include "common/SystemLibrary.h"

namespace {
struct ShellLibrary {
    decltype(&::SHFileOperationW) fileOperation = nullptr;
    decltype(&::ShellExecuteW) execute = nullptr;

    ShellLibrary() {
        const HMODULE library = LoadSystemLibrary(L"shell32.dll");
        fileOperation = SystemFunction<decltype(fileOperation)>(library, "SHFileOperationW");
        execute = SystemFunction<decltype(execute)>(library, "ShellExecuteW");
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

HINSTANCE ExecuteThroughShell(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                              const wchar_t* directory, int show) {
    const auto execute = Library().execute;
    return execute ? execute(owner, verb, file, parameters, directory, show) : nullptr;
}
