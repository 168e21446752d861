// A library planted beside the real program under the name of a system
// library (Msftedit.dll, UxTheme.dll, WindowsCodecs.dll): when anything
// loads it, it leaves a mark, "<its own path>.loaded", and nothing else.
#include <windows.h>

#include <string>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t path[32768];
    const DWORD length = ::GetModuleFileNameW(self, path, 32768);
    const std::wstring mark = std::wstring(path, length) + L".loaded";
    const HANDLE file = ::CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    return TRUE;
}
