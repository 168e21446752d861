#include "support/RunWatch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/SystemLibrary.h"
#include "common/Text.h"

namespace {
// Reads another process's working directory from its process parameters,
// where the system keeps it; nullopt when it cannot be read (for instance
// while the process ends). 64-bit layouts: the parameters at offset 0x20 of
// the process environment block, the working directory's text at 0x38.
std::optional<std::wstring> ReadWorkingDirectory(HANDLE process) {
    using QueryInformation = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    static const auto query =
        SystemFunction<QueryInformation>(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess");
    struct BasicInformation {
        PVOID exitStatus;
        PVOID environmentBlock;
        ULONG_PTR affinity[2];
        ULONG_PTR id;
        PVOID parentId;
    } basic{};
    if (!query || query(process, 0, &basic, sizeof basic, nullptr) != 0) return std::nullopt;

    auto read = [&](const void* at, void* into, size_t size) {
        SIZE_T copied = 0;
        return ::ReadProcessMemory(process, at, into, size, &copied) && copied == size;
    };
    const char* parameters = nullptr;
    if (!read(static_cast<const char*>(basic.environmentBlock) + 0x20, &parameters, sizeof parameters) || !parameters)
        return std::nullopt;
    struct CountedText {
        USHORT length;
        USHORT maximum;
        const wchar_t* buffer;
    } text{};
    if (!read(parameters + 0x38, &text, sizeof text) || !text.buffer) return std::nullopt;
    std::wstring directory(text.length / sizeof(wchar_t), L'\0');
    if (!read(text.buffer, directory.data(), text.length)) return std::nullopt;
    return directory;
}
}  // namespace

std::optional<std::wstring> WorkingDirectoryOf(HANDLE process) {
    // The text and its length are read one after the other while the
    // program may be changing them; only a reading that two reads agree
    // on counts, so that a torn one is not taken for a directory.
    auto directory = ReadWorkingDirectory(process);
    if (directory && directory == ReadWorkingDirectory(process)) return directory;
    return std::nullopt;
}

std::vector<std::wstring> WindowsShownTooSoonOrBesideTheMain(const RunSeen& seen) {
    std::vector<std::wstring> wrong(seen.otherWindows.begin(),
                                    seen.otherWindows.begin() + static_cast<std::ptrdiff_t>(seen.otherWindowsBeforeFirstBox));
    for (size_t i = seen.otherWindowsBeforeFirstBox; i < seen.otherWindows.size(); ++i) {
        const std::wstring& windowClass = seen.otherWindows[i];
        // An empty class: the window was gone before its class was read.
        if (windowClass != L"TformManager" && windowClass != L"TessarineProfileManagerApplication" &&
            !windowClass.empty())
            wrong.push_back(windowClass);
    }
    return wrong;
}

RunSeen WatchRun(ChildProcess& program, const std::function<void(HWND)>& onMessageBox,
                 std::chrono::milliseconds timeout, std::chrono::milliseconds pollEvery) {
    using namespace std::chrono_literals;
    RunSeen seen;
    auto remember = [](std::vector<std::wstring>& list, const std::wstring& value) {
        if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!(seen.exitCode = program.WaitForExit(0ms)) && std::chrono::steady_clock::now() < deadline) {
        if (const auto directory = WorkingDirectoryOf(program.Handle()))
            if (seen.workingDirectories.empty() || seen.workingDirectories.back() != *directory)
                seen.workingDirectories.push_back(*directory);
        // The other windows first, so that one on screen with the first box
        // counts as before it.
        std::vector<HWND> boxes;
        for (HWND window : TopLevelWindowsOf(program.Id(), true)) {
            const std::wstring windowClass = WindowClass(window);
            if (windowClass == L"#32770")
                boxes.push_back(window);
            else
                remember(seen.otherWindows, windowClass);
        }
        for (HWND box : boxes) {
            if (std::find(seen.messageBoxes.begin(), seen.messageBoxes.end(), box) != seen.messageBoxes.end()) continue;
            if (seen.messageBoxes.empty()) seen.otherWindowsBeforeFirstBox = seen.otherWindows.size();
            seen.messageBoxes.push_back(box);
            if (onMessageBox) onMessageBox(box);
        }
        ::Sleep(static_cast<DWORD>(pollEvery.count()));
    }
    if (seen.messageBoxes.empty()) seen.otherWindowsBeforeFirstBox = seen.otherWindows.size();
    return seen;
}

WindowlessRun RunWithoutWindow(const std::wstring& folder, const std::wstring& arguments,
                               const std::function<void(HWND)>& checkBox, std::chrono::milliseconds pollEvery) {
    const auto start = std::chrono::steady_clock::now();
    auto since = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    };
    ChildProcess program(folder + L"TessarineProfileManager.exe", arguments, folder, false);
    WindowlessRun run;
    const RunSeen seen = WatchRun(program, [&](HWND box) {
        run.took = since();
        run.messages.push_back(MessageBoxText(box));
        if (checkBox) checkBox(box);
        PressOk(box);
    }, std::chrono::milliseconds(60000), pollEvery);
    if (run.messages.empty()) run.took = since();
    EXPECT_TRUE(seen.otherWindows.empty()) << "a window appeared: " << Utf8FromWide(seen.otherWindows[0]);
    run.exitCode = seen.exitCode;
    return run;
}
