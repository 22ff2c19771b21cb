#include "nmea_sentences.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "text_fields.h"
#include "units.h"

namespace panelhost {

namespace {

constexpr double kKmhToKnots = 1.0 / 1.852;

using Fields = std::vector<std::string_view>;

// The sentence's fields after a valid checksum, the name first; empty on a
// bad frame or checksum.
Fields checked_fields(std::string_view sentence)
{
    const std::string_view body = nmea_checked_body(sentence);
    if (body.empty())
        return {};
    return split_fields(body, ',');
}

// "GPRMC" and "GNRMC" both end in the sentence kind.
bool is_kind(std::string_view name, std::string_view kind)
{
    return name.size() == 5 && name.substr(2) == kind;
}

// ddmm.mmmm (latitude, 2 degree digits) or dddmm.mmmm (longitude, 3) with
// its hemisphere letter, as signed degrees.
std::optional<double> read_angle(std::string_view value, std::string_view hemisphere, int degree_digits,
                                 char positive, char negative)
{
    if (value.size() < static_cast<size_t>(degree_digits) + 2 || hemisphere.size() != 1)
        return std::nullopt;
    const auto degrees = read_number(value.substr(0, degree_digits));
    const auto minutes = read_number(value.substr(degree_digits));
    if (!degrees || !minutes || *degrees < 0 || *minutes < 0 || *minutes >= 60 ||
        value.substr(0, degree_digits).find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const double d = *degrees + *minutes / 60.0;
    if (d > (degree_digits == 2 ? 90.0 : 180.0))
        return std::nullopt;
    if (hemisphere[0] == positive)
        return d;
    if (hemisphere[0] == negative)
        return -d;
    return std::nullopt;
}

struct Position {
    double latitude, longitude;
};

std::optional<Position> read_position(const Fields &f, size_t at)
{
    const auto lat = read_angle(f[at], f[at + 1], 2, 'N', 'S');
    const auto lon = read_angle(f[at + 2], f[at + 3], 3, 'E', 'W');
    if (!lat || !lon)
        return std::nullopt;
    return Position{*lat, *lon};
}

// An optional field: empty reads as "not given" (NaN); anything else must be
// a number in [min, max].
bool read_optional(std::string_view field, double min, double max, double &out)
{
    if (field.empty()) {
        out = std::nan("");
        return true;
    }
    const auto v = read_number(field);
    if (!v || *v < min || *v > max)
        return false;
    out = *v;
    return true;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string_view nmea_checked_body(std::string_view sentence)
{
    sentence = strip_line_end(sentence);
    if (sentence.size() < 4 || sentence[0] != '$' || sentence[sentence.size() - 3] != '*')
        return {};
    const std::string_view body = sentence.substr(1, sentence.size() - 4);
    const int high = hex_digit(sentence[sentence.size() - 2]);
    const int low = hex_digit(sentence[sentence.size() - 1]);
    if (high < 0 || low < 0 || body.find_first_of("$*") != std::string_view::npos)
        return {};
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return sum == static_cast<unsigned>(high * 16 + low) ? body : std::string_view{};
}

// $GPRMC,hhmmss.ss,A,ddmm.mm,N,dddmm.mm,E,knots,track,ddmmyy,magvar,E[,mode]
bool read_rmc(std::string_view sentence, AircraftState &state)
{
    const Fields f = checked_fields(sentence);
    if (f.size() < 12 || !is_kind(f[0], "RMC"))
        return false;
    if (f[2] == "V")
        return true;
    if (f[2] != "A")
        return false;
    const auto position = read_position(f, 3);
    double knots = 0, track = 0;
    if (!position || !read_optional(f[7], 0, 1000, knots) || !read_optional(f[8], 0, 360, track))
        return false;
    state.latitude_deg = position->latitude;
    state.longitude_deg = position->longitude;
    state.ground_speed_ms = knots * kMsPerKnot;
    if (!std::isnan(track))
        state.track_deg = track;
    return true;
}

// $GPGGA,hhmmss.ss,ddmm.mm,N,dddmm.mm,E,quality,satellites,hdop,alt,M,geoid,M,age,station
bool read_gga(std::string_view sentence, AircraftState &state)
{
    const Fields f = checked_fields(sentence);
    if (f.size() < 15 || !is_kind(f[0], "GGA"))
        return false;
    const auto quality = read_number(f[6]);
    if (!quality || *quality < 0 || *quality > 9)
        return false;
    if (*quality == 0)
        return true;
    const auto position = read_position(f, 2);
    double altitude = 0;
    if (!position || !read_optional(f[9], -1000, 100000, altitude) || (!f[9].empty() && f[10] != "M"))
        return false;
    state.latitude_deg = position->latitude;
    state.longitude_deg = position->longitude;
    if (!std::isnan(altitude))
        state.altitude_m = altitude;
    return true;
}

// $PGRMZ,altitude,f|m,fix
bool read_pgrmz(std::string_view sentence, AircraftState &state)
{
    const Fields f = checked_fields(sentence);
    if (f.size() < 3 || f[0] != "PGRMZ")
        return false;
    const auto altitude = read_number(f[1]);
    if (!altitude || (f[2] != "f" && f[2] != "F" && f[2] != "m" && f[2] != "M"))
        return false;
    const double metres = (f[2] == "f" || f[2] == "F") ? *altitude * kMetresPerFoot : *altitude;
    if (metres < -1000 || metres > 100000)
        return false;
    state.pressure_altitude_m = metres;
    return true;
}

// $LXWP0,logging,ias kmh,baro alt m,vario m/s x6,heading,wind from,wind kmh
bool read_lxwp0(std::string_view sentence, AircraftState &state, const NmeaDialect &dialect, VarioSamples *samples)
{
    const Fields f = checked_fields(sentence);
    if (f.size() < 13 || f[0] != "LXWP0")
        return false;
    double airspeed = 0, altitude = 0, heading = 0, wind_from = 0, wind_kmh = 0;
    if (!read_optional(f[2], 0, 1000, airspeed) || !read_optional(f[3], -1000, 100000, altitude) ||
        !read_optional(f[10], 0, 360, heading) || !read_optional(f[11], 0, 360, wind_from) ||
        !read_optional(f[12], 0, 500, wind_kmh))
        return false;
    // Every vario reading of the last second must be a number or empty.
    VarioSamples readings;
    for (size_t i = 4; i < 10; ++i) {
        double vario = 0;
        if (!read_optional(f[i], -100, 100, vario))
            return false;
        if (!std::isnan(vario))
            readings.ms[static_cast<size_t>(readings.count++)] = vario;
    }
    if (!std::isnan(airspeed)) {
        if (dialect.condor)
            state.true_airspeed_kt = airspeed * kKmhToKnots;
        else
            state.indicated_airspeed_kt = airspeed * kKmhToKnots;
    }
    if (!std::isnan(altitude))
        state.pressure_altitude_m = altitude;
    if (readings.count > 0)
        state.vertical_speed_ms = readings.ms[0];
    if (!std::isnan(wind_from) && !std::isnan(wind_kmh)) {
        const bool turned = dialect.condor && dialect.condor_version < 3;
        state.wind_from_deg = turned ? std::fmod(wind_from + 180.0, 360.0) : wind_from;
        state.wind_speed_kt = wind_kmh * kKmhToKnots;
    }
    if (samples != nullptr)
        *samples = readings;
    return true;
}

NmeaResult read_nmea_sentence(std::string_view sentence, AircraftState &state, const NmeaDialect &dialect,
                              VarioSamples *samples)
{
    const std::string_view body = nmea_checked_body(sentence);
    if (body.empty())
        return NmeaResult::kRejected;
    const std::string_view name = body.substr(0, body.find(','));
    if (name == "LXWP0")
        return read_lxwp0(sentence, state, dialect, samples) ? NmeaResult::kUsed : NmeaResult::kRejected;
    bool (*reader)(std::string_view, AircraftState &) = nullptr;
    if (is_kind(name, "RMC"))
        reader = read_rmc;
    else if (is_kind(name, "GGA"))
        reader = read_gga;
    else if (name == "PGRMZ")
        reader = read_pgrmz;
    if (reader == nullptr)
        return NmeaResult::kIgnored;
    return reader(sentence, state) ? NmeaResult::kUsed : NmeaResult::kRejected;
}

} // namespace panelhost
