#include "dock/DockClosing.h"

#include <algorithm>
#include <utility>

#include "common/FileNames.h"
#include "common/UniqueHandle.h"
#include "dock/DockDetection.h"

namespace {
// Reading a process's path and waiting for it take one handle with both
// rights: opened twice by its id, the process could end in between and its
// id pass to another, which would then be waited for in its place.
constexpr DWORD kHoldingRights = PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;

std::wstring ImagePathOf(HANDLE process) {
    if (!process) return {};
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process, 0, path.data(), &length)) return {};
    path.resize(length);
    return path;
}

// Every process of the snapshot with its path, each held by one handle
// (empty when it could not be opened), in the same order.
std::vector<ProcessImage> HoldRunningProcesses(std::vector<UniqueHandle>& handles) {
    std::vector<ProcessImage> images;
    for (const ProcessEntry& process : RunningProcesses()) {
        UniqueHandle handle(::OpenProcess(kHoldingRights, FALSE, process.id));
        images.push_back({process.id, ImagePathOf(handle.get())});
        handles.push_back(std::move(handle));
    }
    return images;
}

// The program folder comes from our own path, which is in its short form
// when we were started through one; the system names a running executable
// by its long form.
std::wstring LongForm(const std::wstring& path) {
    std::wstring longPath(32768, L'\0');
    const DWORD length = ::GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
    if (length == 0 || length >= longPath.size()) return path;
    longPath.resize(length);
    return longPath;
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
    std::vector<UniqueHandle> handles;
    return HoldRunningProcesses(handles);
}

ClosedDocks CloseProcessesRunningFrom(const std::wstring& executable, DWORD timeoutMs) {
    // Each process is held from before its path is read until the wait has
    // ended, so that the close request and the wait are for that process
    // and not for another that its id might pass to.
    std::vector<UniqueHandle> handles;
    const std::vector<ProcessImage> images = HoldRunningProcesses(handles);
    const std::vector<DWORD> ids = ProcessesRunningFrom(images, LongForm(executable));
    std::vector<HANDLE> processes;
    for (DWORD id : ids) {
        const auto at =
            std::find_if(images.begin(), images.end(), [&](const ProcessImage& image) { return image.id == id; });
        processes.push_back(handles[static_cast<size_t>(at - images.begin())].get());
    }
    ClosedDocks closed;
    if (processes.empty()) return closed;
    PostCloseToWindowsOf(ids);

    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (HANDLE process : processes) {
        const ULONGLONG now = ::GetTickCount64();
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        if (::WaitForSingleObject(process, left) == WAIT_OBJECT_0)
            closed.anyEnded = true;
        else
            closed.anyStillRunning = true;
    }
    return closed;
}
