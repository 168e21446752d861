#include "dock/DockClosing.h"

#include <algorithm>
#include <utility>

#include "common/FileNames.h"
#include "common/UniqueHandle.h"
#include "dock/DockDetection.h"

namespace {
// Reading a process's path, waiting for it to be ready for input and
// waiting for it to end take one handle with all the rights: opened again by
// its id, the process could end in between and its id pass to another, which
// would then be waited for in its place. Waiting for input asks the full
// query right, which an elevated dock does not give us; then the limited one
// reads the path and that wait returns at once.
constexpr DWORD kHoldingRights[] = {PROCESS_QUERY_INFORMATION | SYNCHRONIZE,
                                    PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE};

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
        UniqueHandle handle;
        for (DWORD rights : kHoldingRights)
            if (!handle) handle.reset(::OpenProcess(rights, FALSE, process.id));
        images.push_back({process.id, ImagePathOf(handle.get())});
        handles.push_back(std::move(handle));
    }
    return images;
}

// What came of the close requests.
struct CloseRequests {
    int delivered = 0;
    int refused = 0;  // with access denied
};

CloseRequests PostCloseToWindowsOf(const std::vector<DWORD>& processIds, PostMessageCall post) {
    struct Search {
        const std::vector<DWORD>& ids;
        PostMessageCall post;
        CloseRequests requests;
    } search{processIds, post, {}};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (std::find(s.ids.begin(), s.ids.end(), owner) == s.ids.end()) return TRUE;
            if (s.post(window, WM_CLOSE, 0, 0))
                ++s.requests.delivered;
            else if (::GetLastError() == ERROR_ACCESS_DENIED)
                ++s.requests.refused;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.requests;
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

ClosedDocks CloseProcessesRunningFrom(const std::wstring& executable, DWORD timeoutMs, PostMessageCall post) {
    // Each process is held from before its path is read until the wait has
    // ended, so that the close request and the wait are for that process
    // and not for another that its id might pass to. The program folder
    // comes from our own path, which is in its short form when we were
    // started through one; the system names a running executable by its
    // long form.
    std::vector<UniqueHandle> handles;
    const std::vector<ProcessImage> images = HoldRunningProcesses(handles);
    const std::vector<DWORD> ids = ProcessesRunningFrom(images, LongPathForm(executable));
    std::vector<HANDLE> processes;
    for (DWORD id : ids) {
        const auto at =
            std::find_if(images.begin(), images.end(), [&](const ProcessImage& image) { return image.id == id; });
        processes.push_back(handles[static_cast<size_t>(at - images.begin())].get());
    }
    ClosedDocks closed;
    if (processes.empty()) return closed;

    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    auto timeLeft = [deadline] {
        const ULONGLONG now = ::GetTickCount64();
        return now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    };
    // A dock started a moment ago (by the run before this one) has no window
    // yet to ask; it is ready once it waits for input, within the same wait.
    // A process that cannot be asked returns at once.
    for (HANDLE process : processes) ::WaitForInputIdle(process, timeLeft());
    const CloseRequests requests = PostCloseToWindowsOf(ids, post);
    // Windows lets no program that is not elevated post to one that is; a
    // wait would only tell after ten seconds that the dock did not close.
    if (requests.refused > 0 && requests.delivered == 0) {
        closed.anyStillRunning = true;
        closed.refusedAsElevated = true;
        return closed;
    }

    for (HANDLE process : processes) {
        if (::WaitForSingleObject(process, timeLeft()) == WAIT_OBJECT_0)
            closed.anyEnded = true;
        else
            closed.anyStillRunning = true;
    }
    return closed;
}
