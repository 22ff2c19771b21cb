// nmea_writer.h - the NMEA 0183 sentences the panel sends to glide
// computers (XCSoar, LK8000), each framed "$BODY*HH\r\n" with its checksum:
//   GPRMC, GPGGA  position, fix, ground speed, track, UTC
//   PGRMZ         pressure altitude, feet
//   LXWP0         IAS, baro altitude, six vario readings, heading, wind
// A value the source does not know (NaN) leaves its field empty, as a
// receiver without that reading would.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "sources/aircraft_state.h"

namespace panelhost {

// UTC of a sentence: the date and the seconds from its midnight.
struct UtcStamp {
    int year = 2000, month = 1, day = 1;
    double seconds_of_day = 0;
};

// "$" + body + "*HH\r\n" with HH the XOR of the body's characters.
std::string nmea_frame(std::string_view body);

std::string format_rmc(const AircraftState &s, const UtcStamp &utc);
std::string format_gga(const AircraftState &s, const UtcStamp &utc);
std::string format_pgrmz(double pressure_altitude_m);

struct Lxwp0Values {
    double ias_kt = kUnknown;
    double baro_altitude_m = kUnknown;
    std::array<double, 6> vario_ms{}; // the oldest first
    double heading_deg = kUnknown;
    double wind_from_deg = kUnknown, wind_speed_kt = kUnknown;
};
std::string format_lxwp0(const Lxwp0Values &v);

} // namespace panelhost
