// nmea_text.h - NMEA sentences of the tests' own making.
#pragma once

#include <cstdio>
#include <string>

namespace livetest {

// "$" BODY "*HH" with the checksum computed, and CR LF.
inline std::string nmea(const std::string &body)
{
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

} // namespace livetest
