#include "support/VirtualStoreScene.h"

#include <windows.h>

#include <chrono>
#include <optional>

#include "common/SystemLibrary.h"
#include "common/Text.h"
#include "support/Processes.h"

namespace {
std::wstring EnvironmentVariable(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, 32768);
    return std::wstring(buffer, length < 32768 ? length : 0);
}

void WriteFiles(const std::wstring& folder, const std::vector<std::wstring_view>& files, const std::string& tag) {
    MakeFolder(folder);
    for (auto file : files) WriteFileBytes(folder + std::wstring(file), FileContent(tag, file));
}

const std::vector<std::wstring_view> kAllThree(kProfileFileSet.begin(), kProfileFileSet.end());

// The unique folder TempDockFolder made above the dock folder: the
// path's part after the drive's root, up to and including it.
std::wstring UniquePart(const std::wstring& dockFolder) {
    std::wstring parent = dockFolder.substr(0, dockFolder.size() - 1);
    return parent.substr(3, parent.find_last_of(L'\\') - 3);
}

// Wine's own function for the machine's path of a Windows path.
std::string UnixPathOf(const std::wstring& path) {
    using UnixFileName = char*(__cdecl*)(const wchar_t*);
    const auto unixFileName =
        SystemFunction<UnixFileName>(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    if (!unixFileName) return {};
    char* name = unixFileName(path.c_str());
    if (!name) return {};
    std::string unixPath = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return unixPath;
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a command of the machine's shell and returns its exit status, or
// nothing when it could not be run or did not end in time. Wine starts a
// program of the machine but hands back no process to wait for, so the
// command leaves its status in a file of ours.
std::optional<int> RunMachineCommand(const std::string& command) {
    wchar_t temp[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring status =
        std::wstring(temp) + L"tpm-mount-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
        std::to_wstring(::GetTickCount64());
    ::DeleteFileW(status.c_str());
    const std::string unixStatus = UnixPathOf(status);
    if (unixStatus.empty()) return std::nullopt;
    const std::string script = "(" + command + ") >/dev/null 2>&1; echo $? > " + Quoted(unixStatus + ".tmp") +
                               " && mv " + Quoted(unixStatus + ".tmp") + " " + Quoted(unixStatus);
    std::wstring commandLine = L"\"Z:\\bin\\sh\" -c \"" + WideFromUtf8(script) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started))
        return std::nullopt;
    // Wine fills in no handles for a program of the system below it: what
    // the structure holds then is not ours to close (it could be one of the
    // test program's own handles, its standard output).
    if (!WaitUntil([&] { return FileExists(status); }, std::chrono::seconds(30))) return std::nullopt;
    const auto text = ReadFileBytes(status);
    ::DeleteFileW(status.c_str());
    if (!text || text->empty()) return std::nullopt;
    return std::atoi(text->c_str());
}
}  // namespace

std::wstring VirtualStoreScene::LocalAppData() { return EnvironmentVariable(L"LOCALAPPDATA"); }

VirtualStoreScene::VirtualStoreScene(ScenePlace place)
    : folder_(L"Tessarine", place == ScenePlace::ProgramFilesX86 ? L"C:\\Program Files (x86)\\" : L"C:\\") {
    // Windows keeps the copy under the program folder's path without its
    // drive.
    perUser_ = LocalAppData() + L"\\VirtualStore\\" + folder_.Path().substr(3);
    RemoveTree(LocalAppData() + L"\\VirtualStore\\" + UniquePart(folder_.Path()));

    WriteFiles(Program(), kAllThree, "installed");
    WriteFiles(ProgramProfiles() + L"only-program\\", kAllThree, "program");
    WriteFiles(ProgramProfiles() + L"both\\", kAllThree, "program");
    WriteFiles(perUser_, {L"DockItems.xml", L"Settings.xml"}, "dock");
    WriteFiles(PerUserProfiles() + L"only-user\\", kAllThree, "user");
    WriteFiles(PerUserProfiles() + L"both\\", {L"DockItems.xml", L"Settings.xml"}, "user");
}

VirtualStoreScene::~VirtualStoreScene() {
    RemoveTree(LocalAppData() + L"\\VirtualStore\\" + UniquePart(folder_.Path()));
}

ReadOnlyMount::ReadOnlyMount(const std::wstring& folder) {
    std::wstring plain = folder;
    if (!plain.empty() && plain.back() == L'\\') plain.pop_back();
    unixFolder_ = UnixPathOf(plain);
    if (unixFolder_.empty()) {
        whyNot_ = "Wine gave no machine path for the folder";
        return;
    }
    const std::string target = Quoted(unixFolder_);
    const auto status =
        RunMachineCommand("mount --bind " + target + " " + target + " && mount -o remount,bind,ro " + target);
    if (!status) {
        whyNot_ = "the machine's mount command could not be run";
    } else if (*status != 0) {
        whyNot_ = "mount ended with status " + std::to_string(*status) + " (the tests run as root)";
        // A bind mount made before the remount failed is taken away again.
        RunMachineCommand("mountpoint -q " + target + " && umount " + target);
    } else {
        made_ = true;
    }
}

ReadOnlyMount::~ReadOnlyMount() {
    if (made_) RunMachineCommand("umount " + Quoted(unixFolder_) + " || umount -l " + Quoted(unixFolder_));
}
