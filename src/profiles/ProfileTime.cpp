#include "profiles/ProfileTime.h"

#include <iterator>

namespace {
// A text asked of one of the locale's formatting calls, which take the
// buffer's size and say how much they wrote, its null included.
template <typename Format>
std::wstring Formatted(Format format) {
    wchar_t text[128];
    const int written = format(text, static_cast<int>(std::size(text)));
    return written > 0 ? std::wstring(text, static_cast<size_t>(written) - 1) : std::wstring();
}
}  // namespace

std::wstring ProfileTimeText(const FILETIME& utc, LCID locale, const TIME_ZONE_INFORMATION* zone) {
    if (utc.dwLowDateTime == 0 && utc.dwHighDateTime == 0) return {};
    SYSTEMTIME universal{}, local{};
    // The zone's rule for that date, not today's bias: a backup made in
    // summer keeps its hour when the clocks go back.
    if (!::FileTimeToSystemTime(&utc, &universal) || !::SystemTimeToTzSpecificLocalTime(zone, &universal, &local))
        return {};
    const std::wstring date = Formatted([&](wchar_t* text, int size) {
        return ::GetDateFormatW(locale, DATE_SHORTDATE, &local, nullptr, text, size);
    });
    const std::wstring time = Formatted([&](wchar_t* text, int size) {
        return ::GetTimeFormatW(locale, TIME_NOSECONDS, &local, nullptr, text, size);
    });
    if (date.empty() || time.empty()) return {};
    return date + L" " + time;
}
