// The floor of a switch ("/restore NAME"): the steps a switch to a profile
// cannot do without, written bare, after what the start-up order asks of
// every run without a window. The docks of this folder are asked to close
// through their windows, once ready for input, and waited for; the live files
// are kept in "before-switch" (filled in a staging folder, which takes the
// name once complete, the earlier one moved aside and removed); the
// profile's three files are copied beside the live ones through temporary
// files and put in place by one rename each; the dock is started through the
// shell. No checks of the name or the profile, no comparison of the files,
// no lock between runs: any of those is the product's own cost.
#include <vector>

#include "BareCommon.h"

namespace {
// Every process whose executable is this folder's Tessarine.exe, held by one
// handle, asked to close through its windows and waited for.
void CloseDocksOf(const std::wstring& folder) {
    const std::wstring dock = folder + L"Tessarine.exe";
    std::vector<UniqueHandle> docks;
    std::vector<DWORD> ids;
    UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        UniqueHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ProcessID));
        wchar_t path[MAX_PATH * 4];
        DWORD length = MAX_PATH * 4;
        if (!process || !::QueryFullProcessImageNameW(process.get(), 0, path, &length) ||
            ::lstrcmpiW(path, dock.c_str()) != 0)
            continue;
        ::WaitForInputIdle(process.get(), 10000);
        ids.push_back(entry.th32ProcessID);
        docks.push_back(std::move(process));
    }
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            const auto& wanted = *reinterpret_cast<const std::vector<DWORD>*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            for (DWORD id : wanted)
                if (id == owner) ::PostMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ids));
    for (const UniqueHandle& process : docks) ::WaitForSingleObject(process.get(), 10000);
}

void KeepLiveFiles(const std::wstring& folder) {
    const std::wstring profiles = folder + L"profiles\\";
    const std::wstring kept = profiles + L"before-switch", staging = profiles + L"~before-switch-new",
                       earlier = profiles + L"~before-switch-old";
    ::CreateDirectoryW(staging.c_str(), nullptr);
    for (const wchar_t* name : kBareDockFiles) BareCopyThroughTemporary(folder + name, staging + L'\\' + name);
    ::MoveFileExW(kept.c_str(), earlier.c_str(), MOVEFILE_WRITE_THROUGH);
    ::MoveFileExW(staging.c_str(), kept.c_str(), MOVEFILE_WRITE_THROUGH);
    BareRemoveFolder(earlier);
}

void RestoreProfile(const std::wstring& folder, const std::wstring& name) {
    const std::wstring profile = folder + L"profiles\\" + name + L'\\';
    for (const wchar_t* file : kBareDockFiles) BareStageThroughTemporary(profile + file, folder + file);
    for (const wchar_t* file : kBareDockFiles) BareCommitTemporary(folder + file);
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    BareSteps steps;
    steps.Mark("main");
    BareHiddenWindows(instance, false, steps);
    const std::wstring folder = BareOwnFolder();
    CloseDocksOf(folder);
    if (BareDockRuns()) return 5;
    steps.Mark("dock_closed");
    KeepLiveFiles(folder);
    steps.Mark("kept");
    RestoreProfile(folder, L"work");
    steps.Mark("restored");
    BareStartDock(folder);
    steps.Mark("dock_started");
    return 0;
}
