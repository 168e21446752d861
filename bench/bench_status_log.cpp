// Times the status log over a long session: 5,000 lines written through the
// program's own StatusLog into a real, visible rich-edit pane, the three
// writers in turn. Prints, per run, the time per line over the first and
// over the last 500 lines:
//   status_first500<TAB>us_per_line<TAB>microseconds
//   status_last500<TAB>us_per_line<TAB>microseconds
// Usage: bench_status_log [<runs> [<lines>]]
#include <windows.h>
#include <richedit.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/StatusLog.h"

namespace {
// Gives a time in microseconds from an arbitrary start, so only the difference of two calls means
// anything. With 10,000,000 ticks a second, a counter of 25,000,000 gives 2,500,000.
double Now() {
    // Asked for once, on the first call, and before the counter is read, so the query adds nothing
    // to an interval that starts with that call.
    static const double frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER counter;
    ::QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1e6 / frequency;
}

// Empties the queue and returns without waiting for further messages.
void PumpMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc > 1 ? _wtoi(argv[1]) : 5;
    const int lines = argc > 2 ? _wtoi(argv[2]) : 5000;
    constexpr int kWindow = 500;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    ::LoadLibraryW(L"Msftedit.dll");
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // The default procedure posts no quit message on destruction, so the window of one run can go
    // without disturbing the next.
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"StatusLogBench";
    ::RegisterClassExW(&windowClass);

    for (int run = 0; run < runs; ++run) {
        HWND window = ::CreateWindowExW(0, L"StatusLogBench", L"Status log", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                        400, 300, nullptr, nullptr, instance, nullptr);
        // The size of the main window's status pane.
        HWND pane = ::CreateWindowExW(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
                                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                          ES_AUTOVSCROLL,
                                      8, 8, 260, 146, window, nullptr, instance, nullptr);
        // Handles what creating and showing the windows left in the queue before the clock starts.
        PumpMessages();
        StatusLog log;
        log.Attach(pane);
        log.Reset();
        // stamps[i] is taken just before line i and stamps[lines] after the last one, hence one
        // more stamp than lines. Reserving keeps reallocation out of the timed loop.
        std::vector<double> stamps;
        stamps.reserve(static_cast<size_t>(lines) + 1);
        stamps.push_back(Now());
        for (int i = 0; i < lines; ++i) {
            const std::wstring number = std::to_wstring(i);
            switch (i % 3) {
            case 0: log.StatusSuccess(L"Backup \"profile-" + number + L"\" created."); break;
            case 1: log.StatusError(L"Could not copy DockItems.xml to profile-" + number + L"."); break;
            default: log.StatusNotice(L"Could not find any Backups."); break;
            }
            stamps.push_back(Now());
        }
        // Runs after the last stamp, so messages still queued by then are not in the figures.
        PumpMessages();
        // A short run shrinks the window: with 300 lines both figures cover the same 300. With
        // 5,000, the last window runs from stamps[4500] to stamps[5000].
        const int window500 = lines < kWindow ? lines : kWindow;
        std::printf("status_first500\tus_per_line\t%.2f\n", (stamps[window500] - stamps[0]) / window500);
        std::printf("status_last500\tus_per_line\t%.2f\n",
                    (stamps[lines] - stamps[lines - window500]) / window500);
        std::printf("status_all\tus_per_line\t%.2f\n", (stamps[lines] - stamps[0]) / lines);
        std::fflush(stdout);
        ::DestroyWindow(window);
    }
    return 0;
}
