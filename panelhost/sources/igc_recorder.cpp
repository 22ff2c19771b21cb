#include "igc_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace panelhost {

namespace {

constexpr double kKmhPerKt = 1.852;

// DDMMmmmN or DDDMMmmmE: degrees, minutes with three decimals, hemisphere.
void coordinate(char *out, size_t size, double deg, int degree_digits, char positive, char negative)
{
    const long long thousandths = std::llround(std::fabs(deg) * 60000);
    std::snprintf(out, size, "%0*lld%05lld%c", degree_digits, thousandths / 60000, thousandths % 60000,
                  deg < 0 ? negative : positive);
}

// `value` rounded into [min, max]: clamped first, as a value past a long's
// range has no rounding (lround's result is then undefined).
long field(double value, long min, long max)
{
    return std::lround(std::clamp(value, static_cast<double>(min), static_cast<double>(max)));
}

// An altitude in the B record's five characters, a minus sign among them.
long altitude_field(double metres)
{
    return field(metres, -9999L, 99999L);
}

} // namespace

void IgcRecorder::header(const UtcDate &date)
{
    char line[96];
    out_ << "AXXXPNLpanelhost glider cockpit panel\r\n";
    std::snprintf(line, sizeof line, "HFDTEDATE:%02d%02d%02d,01\r\n", date.day, date.month, date.year % 100);
    out_ << line;
    out_ << "HFPLTPILOTINCHARGE:\r\n"
            "HFGTYGLIDERTYPE:\r\n"
            "HFGIDGLIDERID:\r\n"
            "HFDTMGPSDATUM:WGS84\r\n"
            "HFFTYFRTYPE:panelhost,live session record\r\n"
            "HFRFWFIRMWAREVERSION:panelhost\r\n"
            "LPNLunsigned: recorded by panelhost from a simulator or GNSS feed, not by an approved recorder\r\n";
    if (tas_ && vat_)
        out_ << "I023640TAS4145VAT\r\n";
    else if (tas_)
        out_ << "I013640TAS\r\n";
    else if (vat_)
        out_ << "I013640VAT\r\n";
}

bool IgcRecorder::fix(const UtcDate &date, double seconds_of_day, const AircraftState &s, double true_airspeed_kt,
                    double te_vario_ms)
{
    if (!known(s.latitude_deg) || !known(s.longitude_deg) || !known(seconds_of_day) || seconds_of_day < 0)
        return false;
    const long second = static_cast<long>(std::floor(seconds_of_day));
    if (second <= last_second_)
        return false;
    if (!started_) {
        tas_ = known(true_airspeed_kt);
        vat_ = known(te_vario_ms);
        header(date);
        started_ = true;
    }
    last_second_ = second;
    const long time = second % 86400;
    char latitude[32], longitude[32], line[96];
    coordinate(latitude, sizeof latitude, std::clamp(s.latitude_deg, -90.0, 90.0), 2, 'N', 'S');
    coordinate(longitude, sizeof longitude, std::clamp(s.longitude_deg, -180.0, 180.0), 3, 'E', 'W');
    const double gnss = s.altitude_m, pressure = known(s.pressure_altitude_m) ? s.pressure_altitude_m : gnss;
    const bool valid = known(gnss);
    std::snprintf(line, sizeof line, "B%02ld%02ld%02ld%s%s%c%05ld%05ld", time / 3600, time / 60 % 60, time % 60,
                  latitude, longitude, valid ? 'A' : 'V', valid ? altitude_field(pressure) : 0L,
                  valid ? altitude_field(gnss) : 0L);
    out_ << line;
    if (tas_) {
        const double kmh = known(true_airspeed_kt) ? true_airspeed_kt * kKmhPerKt : 0;
        std::snprintf(line, sizeof line, "%05ld", field(kmh * 100, 0L, 99999L));
        out_ << line;
    }
    if (vat_) {
        const double ms = known(te_vario_ms) ? te_vario_ms : 0;
        std::snprintf(line, sizeof line, "%05ld", field(ms * 100, -9999L, 99999L));
        out_ << line;
    }
    out_ << "\r\n";
    ++fixes_;
    return true;
}

} // namespace panelhost
