// clock_text.h - times as the host prints them: a length of flight time
// ("1:02:03", or "2:03" under an hour) and a time of day ("13:04:05" UTC).
// Header-only, so that the IGC reader uses it without the host.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace panelhost {

inline std::string clock_text(double seconds)
{
    const long s = std::lround(std::max(0.0, seconds));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

// Seconds from midnight, wrapped into the day.
inline std::string time_of_day_text(double seconds_of_day)
{
    constexpr long kDayS = 86400;
    const long s = ((std::lround(seconds_of_day) % kDayS) + kDayS) % kDayS;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

} // namespace panelhost
