#include "nmea_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "units.h"

namespace panelhost {

namespace {

constexpr double kFeetPerMetre = 1.0 / 0.3048;
constexpr double kKmhPerKnot = 1.852;
// Minutes of arc carry five decimals: 2 cm of latitude, finer than any
// source the panel flies.
constexpr long long kMinuteSteps = 100000;

// "ddmm.mmmmm,N" (2 degree digits) or "dddmm.mmmmm,E" (3), or two empty
// fields for an unknown angle.
std::string angle_fields(double degrees, int degree_digits, char positive, char negative)
{
    if (!known(degrees))
        return ",";
    // Rounded once, as a whole number of steps, so 59.999999 minutes
    // become the next degree instead of "60.00000".
    const long long steps = std::llround(std::fabs(degrees) * 60.0 * static_cast<double>(kMinuteSteps));
    const long long whole_degrees = steps / (60 * kMinuteSteps);
    const long long minute_steps = steps % (60 * kMinuteSteps);
    char text[40];
    std::snprintf(text, sizeof text, "%0*lld%02lld.%05lld,%c", degree_digits, whole_degrees,
                  minute_steps / kMinuteSteps, minute_steps % kMinuteSteps, degrees < 0 ? negative : positive);
    return text;
}

std::string time_field(const UtcStamp &utc)
{
    // Hundredths, rounded once so that 59.996 s carries into the minute.
    long long hundredths = std::llround(utc.seconds_of_day * 100.0);
    hundredths = ((hundredths % 8640000) + 8640000) % 8640000;
    const long long seconds = hundredths / 100;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld%02lld%02lld.%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60,
                  hundredths % 100);
    return text;
}

// A number with `decimals` places, or nothing when unknown.
std::string number(double value, int decimals)
{
    if (!known(value))
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // "-0.0" reads as a sign a receiver has no use for.
    if (std::string_view(text).find_first_not_of("-0.") == std::string_view::npos)
        std::snprintf(text, sizeof text, "%.*f", decimals, 0.0);
    return text;
}

double wrap_degrees(double d)
{
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

} // namespace

std::string nmea_frame(std::string_view body)
{
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum & 0xFF);
    std::string sentence;
    sentence.reserve(body.size() + 6);
    sentence += '$';
    sentence += body;
    sentence += tail;
    return sentence;
}

std::string format_rmc(const AircraftState &s, const UtcStamp &utc)
{
    const bool fix = known(s.latitude_deg) && known(s.longitude_deg);
    char date[16];
    std::snprintf(date, sizeof date, "%02d%02d%02d", utc.day, utc.month, utc.year % 100);
    std::string body = "GPRMC," + time_field(utc) + (fix ? ",A," : ",V,");
    body += angle_fields(s.latitude_deg, 2, 'N', 'S') + ',' + angle_fields(s.longitude_deg, 3, 'E', 'W') + ',';
    body += number(known(s.ground_speed_ms) ? s.ground_speed_ms / kMsPerKnot : kUnknown, 2) + ',';
    body += number(known(s.track_deg) ? wrap_degrees(s.track_deg) : kUnknown, 1) + ',';
    body += std::string(date) + ",,," + (fix ? 'A' : 'N');
    return nmea_frame(body);
}

std::string format_gga(const AircraftState &s, const UtcStamp &utc)
{
    const bool fix = known(s.latitude_deg) && known(s.longitude_deg);
    const double altitude = known(s.altitude_m) ? s.altitude_m : s.pressure_altitude_m;
    std::string body = "GPGGA," + time_field(utc) + ',';
    body += angle_fields(s.latitude_deg, 2, 'N', 'S') + ',' + angle_fields(s.longitude_deg, 3, 'E', 'W') + ',';
    body += fix ? "1,08,1.0," : "0,00,,";
    body += number(altitude, 2) + (known(altitude) ? ",M" : ",") + ",0.0,M,,";
    return nmea_frame(body);
}

std::string format_pgrmz(double pressure_altitude_m)
{
    if (!known(pressure_altitude_m))
        return {};
    return nmea_frame("PGRMZ," + number(std::round(pressure_altitude_m * kFeetPerMetre), 0) + ",f,3");
}

std::string format_lxwp0(const Lxwp0Values &v)
{
    std::string body = "LXWP0,Y,";
    body += number(known(v.ias_kt) ? v.ias_kt * kKmhPerKnot : kUnknown, 1) + ',';
    body += number(v.baro_altitude_m, 1);
    for (double vario : v.vario_ms)
        body += ',' + number(vario, 2);
    body += ',' + number(known(v.heading_deg) ? wrap_degrees(v.heading_deg) : kUnknown, 0);
    const bool wind = known(v.wind_from_deg) && known(v.wind_speed_kt);
    body += ',' + number(wind ? wrap_degrees(v.wind_from_deg) : kUnknown, 0);
    body += ',' + number(wind ? v.wind_speed_kt * kKmhPerKnot : kUnknown, 1);
    return nmea_frame(body);
}

} // namespace panelhost
