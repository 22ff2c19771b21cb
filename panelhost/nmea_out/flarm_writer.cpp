/*
 * Turns one traffic status or one target into the text of a sentence by joining its fields with
 * commas, then hands the body to nmea_frame. Number helpers map NaN to an empty string, so an
 * unknown value keeps its commas and later fields stay in place. Nothing is stored between calls.
 */
#include "flarm_writer.h"

#include <cmath>
#include <cstdio>

#include "nmea_writer.h"

namespace panelhost {

namespace {

std::string whole(double v)
{
    if (std::isnan(v))
        return "";
    return std::to_string(std::lround(v));
}

std::string tenths(double v)
{
    if (std::isnan(v))
        return "";
    char text[32];
    // Rounding first sends halves away from zero: 0.25 becomes 0.3, where printf alone would give
    // 0.2.
    std::snprintf(text, sizeof text, "%.1f", std::round(v * 10) / 10);
    // "-0.0" reads as 0 anywhere, but a FLARM writes "0.0".
    return std::string(text) == "-0.0" ? "0.0" : text;
}

std::string hex(uint32_t v, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(v & 0xFFFFFF));
    return text;
}

} // namespace

std::string format_pflau(const FlarmStatus &s)
{
    // Without an alarm, bearing, vertical and distance stay empty even if the source filled them
    // in.
    const bool alarm = s.alarm_level > 0 || s.alarm_type != 0;
    std::string body = "PFLAU," + std::to_string(s.received) + "," + std::to_string(s.transmit) + "," +
                       std::to_string(s.gps) + "," + std::to_string(s.power) + "," + std::to_string(s.alarm_level) +
                       "," + (alarm ? whole(s.relative_bearing_deg) : "") + "," + hex(static_cast<uint32_t>(s.alarm_type), 1) +
                       "," + (alarm ? whole(s.relative_vertical_m) : "") + "," +
                       (alarm ? whole(s.relative_distance_m) : "");
    if (alarm && s.id != 0)
        body += "," + hex(s.id, 6);
    return nmea_frame(body);
}

std::string format_pflaa(const FlarmTarget &t)
{
    std::string track;
    if (!std::isnan(t.track_deg)) {
        // Rounding comes before the wrap, so 359.6 gives 360 and then 0; -10 leaves remainder -10
        // and becomes 350.
        long degrees = std::lround(t.track_deg) % 360;
        track = std::to_string(degrees < 0 ? degrees + 360 : degrees);
    }
    const std::string body = "PFLAA," + std::to_string(t.alarm_level) + "," + whole(t.north_m) + "," +
                             whole(t.east_m) + "," + whole(t.vertical_m) + "," + std::to_string(t.id_type) + "," +
                             hex(t.id, 6) + "," + track + "," + tenths(t.turn_rate_degps) + "," +
                             whole(t.ground_speed_ms) + "," + tenths(t.climb_ms) + "," +
                             hex(static_cast<uint32_t>(t.aircraft_type), 1);
    return nmea_frame(body);
}

} // namespace panelhost
