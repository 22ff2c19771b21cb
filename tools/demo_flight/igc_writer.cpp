/*
 * Formats flight samples as fixed-width text records, after a short header that carries the date.
 * Positions and altitudes go through small helpers that round and pad them, since readers find
 * these fields by column.
 */
#include "igc_writer.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace demoflight {

namespace {

// DDMMmmmN or DDDMMmmmE: degrees, then minutes with three decimals.
std::string igc_angle(double degrees, int degree_digits, char positive, char negative)
{
    const char hemisphere = degrees < 0 ? negative : positive;
    // Rounding happens before the split so that it can carry into the degrees: 47.999995 becomes
    // 2880000 thousandths, written 4800000N and not 4760000N.
    long thousandths = std::lround(std::abs(degrees) * 60000);
    const long whole = thousandths / 60000;
    thousandths %= 60000;
    char text[32];
    std::snprintf(text, sizeof text, "%0*ld%05ld%c", degree_digits, whole, thousandths, hemisphere);
    return text;
}

std::string igc_altitude(double metres)
{
    char text[24];
    std::snprintf(text, sizeof text, metres < 0 ? "%04ld" : "%05ld", std::lround(metres));
    return text;
}

} // namespace

void write_igc(std::ostream &out, const IgcHeader &header, const DemoFlight &flight)
{
    char line[96];
    out << "AXRP001 routica_panel demo_flight\r\n";
    std::snprintf(line, sizeof line, "HFDTE%02d%02d%02d\r\n", header.day, header.month, header.year % 100);
    out << line;
    out << "HFPLTPILOTINCHARGE:" << header.pilot << "\r\n";
    out << "HFGTYGLIDERTYPE:" << header.glider_type << "\r\n";
    out << "HFGIDGLIDERID:" << header.glider_id << "\r\n";
    out << "HFDTM100GPSDATUM:WGS-1984\r\n";
    out << "HFFTYFRTYPE:routica_panel,demo_flight\r\n";
    for (const FlightSample &s : flight.samples) {
        // The time of day wraps at midnight while the date record stays that of the first fix. A
        // start of 39600 s plus 3661 s gives 43261, written 120101.
        const int utc = (header.start_s + s.t_s) % 86400;
        std::snprintf(line, sizeof line, "B%02d%02d%02d%s%sA%s%s\r\n", utc / 3600, utc / 60 % 60, utc % 60,
                      igc_angle(s.latitude_deg, 2, 'N', 'S').c_str(), igc_angle(s.longitude_deg, 3, 'E', 'W').c_str(),
                      igc_altitude(s.altitude_m + header.pressure_offset_m).c_str(),
                      igc_altitude(s.altitude_m).c_str());
        out << line;
    }
}

} // namespace demoflight
