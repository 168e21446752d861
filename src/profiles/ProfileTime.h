#pragma once
// When a profile was made or last backed up, as its row in the list says it.
#include <windows.h>

#include <string>

// The moment utc (a folder's last-write time) in the user's local time, in
// the short date format of locale and its time without seconds, joined by a
// blank: "3/14/2024 9:26 AM" in English (United States). The local time is
// zone's (null: the zone the system is set to), by its rule for that date:
// in summer time for a moment of summer, whatever the season now. Empty for
// a time of zero, which the search never gives a real folder, or one Windows
// cannot turn into a date.
std::wstring ProfileTimeText(const FILETIME& utc, LCID locale, const TIME_ZONE_INFORMATION* zone = nullptr);
