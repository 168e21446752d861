#include "dock/DockClosing.h"

#include <algorithm>
#include <utility>

#include "common/FileNames.h"
#include "common/UniqueHandle.h"
#include "dock/DockDetection.h"

namespace {
std::wstring ImagePathOf(DWORD processId) {
    const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return {};
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process.get(), 0, path.data(), &length)) return {};
    path.resize(length);
    return path;
}

void PostCloseToWindowsOf(const std::vector<DWORD>& processIds) {
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            const auto& ids = *reinterpret_cast<const std::vector<DWORD>*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (std::find(ids.begin(), ids.end(), owner) != ids.end()) ::PostMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&processIds));
}
}  // namespace

std::vector<DWORD> ProcessesRunningFrom(const std::vector<ProcessImage>& processes, std::wstring_view executable) {
    std::vector<DWORD> ids;
    for (const ProcessImage& process : processes)
        if (!process.path.empty() && SamePath(process.path, executable)) ids.push_back(process.id);
    return ids;
}

std::vector<ProcessImage> RunningProcessImages() {
    std::vector<ProcessImage> images;
    for (const ProcessEntry& process : RunningProcesses()) images.push_back({process.id, ImagePathOf(process.id)});
    return images;
}

bool CloseProcessesRunningFrom(const std::wstring& executable, DWORD timeoutMs) {
    // The program folder comes from our own path, which is in its short form
    // when we were started through one; the system names a running
    // executable by its long form.
    const std::vector<DWORD> ids = ProcessesRunningFrom(RunningProcessImages(), LongPathForm(executable));
    // Each process is held before it is asked to close, so that the wait is
    // for that process and not for another that its id might pass to.
    std::vector<UniqueHandle> processes;
    std::vector<DWORD> held;
    for (DWORD id : ids) {
        // The most that we may have: waiting for a dock to be ready for
        // input asks the query right, which an elevated dock does not give.
        constexpr DWORD kQueryRights[] = {PROCESS_QUERY_INFORMATION, PROCESS_QUERY_LIMITED_INFORMATION, 0};
        UniqueHandle process;
        for (DWORD query : kQueryRights)
            if (!process) process.reset(::OpenProcess(SYNCHRONIZE | query, FALSE, id));
        if (!process) continue;
        processes.push_back(std::move(process));
        held.push_back(id);
    }
    if (processes.empty()) return false;

    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    auto timeLeft = [deadline] {
        const ULONGLONG now = ::GetTickCount64();
        return now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    };
    // A dock started a moment ago (by the run before this one) has no window
    // yet to ask; it is ready once it waits for input, within the same wait.
    // A process that cannot be asked returns at once.
    for (const UniqueHandle& process : processes) ::WaitForInputIdle(process.get(), timeLeft());
    PostCloseToWindowsOf(held);

    bool anyEnded = false;
    for (const UniqueHandle& process : processes)
        if (::WaitForSingleObject(process.get(), timeLeft()) == WAIT_OBJECT_0) anyEnded = true;
    return anyEnded;
}
