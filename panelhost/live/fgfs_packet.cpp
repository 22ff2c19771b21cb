#include "fgfs_packet.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "text_fields.h"
#include "units.h"

namespace panelhost {

namespace {

// FlightGear's turn indicator reads in standard-rate turns (3 degrees a
// second each) and stops at this many either side.
constexpr double kStandardRateDegps = 3.0;

enum Field {
    kTime, kLatitude, kLongitude, kAltitudeFt, kAltitudeM, kIndicatedKt, kTrueKt, kVerticalFps,
    kTurnIndicator, kYawRate, kSlipSkid, kWindKt, kWindFrom, kUnits
};

const char *const kFieldNames[kFgfsFieldCount] = {
    "time", "latitude", "longitude", "altitude (ft)", "altitude (m)", "indicated airspeed", "true airspeed",
    "vertical speed", "turn indicator", "yaw rate", "slip-skid ball", "wind speed", "wind direction", "units"};

// The range a sane value of each number lies in, wide of any glider (and
// of any aircraft FlightGear flies): a value outside is a glitch of the
// sim or the network, and one such value would ride through the vario's
// filters for a long while.
struct Range {
    double min, max;
};
constexpr double kNoLimit = 1e300;
const Range kRanges[kUnits] = {
    {0, kNoLimit},          // time: a jump is the recorder's to handle
    {-90, 90},              // latitude
    {-180, 180},            // longitude
    {-3500, 330000},        // altitude (ft)
    {-1000, 100000},        // altitude (m)
    {-50, 1500},            // indicated airspeed (kt)
    {-50, 1500},            // true airspeed (kt)
    {-2000, 2000},          // vertical speed (ft/s)
    {-100, 100},            // turn indicator (standard rates)
    {-1000, 1000},          // yaw rate (deg/s)
    {-kNoLimit, kNoLimit},  // slip-skid ball: clamped to its tube
    {0, 500},               // wind speed (kt)
    {0, 360},               // wind direction
};

// The unit setting FlightGear names: feet flies in feet and knots (the
// nautical set of units), metres in the metric set.
int unit_system(std::string_view text)
{
    if (text == "feet")
        return 1;
    if (text == "meters" || text == "metres")
        return 0;
    return -1;
}

// The gyro's rate where it has one; the yaw rate where the aircraft models no
// gyro (the indicator reads 0) or the needle stands at its stop.
double turn_rate(double indicator, double yaw_rate_degps)
{
    const double gyro = indicator * kStandardRateDegps;
    return std::abs(yaw_rate_degps) > std::abs(gyro) ? yaw_rate_degps : gyro;
}

} // namespace

bool parse_fgfs_packet(std::string_view line, AircraftState &state, double &sim_time_s, std::string &reason)
{
    const auto fields = split_fields(strip_line_end(line), ',');
    if (fields.size() != kFgfsFieldCount && fields.size() != kFgfsFieldCountWithSwitch) {
        reason = std::to_string(fields.size()) + " fields, expected " + std::to_string(kFgfsFieldCount) + " or " +
                 std::to_string(kFgfsFieldCountWithSwitch);
        return false;
    }
    double panel_switch = kUnknown;
    if (fields.size() == kFgfsFieldCountWithSwitch) {
        // FlightGear writes a bool property as 0 or 1.
        const std::optional<double> n = read_number(fields[kFgfsFieldCount]);
        if (!n || (*n != 0 && *n != 1)) {
            reason = "panel switch '" + std::string(fields[kFgfsFieldCount]) + "' is not 0 or 1";
            return false;
        }
        panel_switch = *n;
    }
    double v[kUnits];
    for (int i = 0; i < kUnits; ++i) {
        const std::optional<double> n = read_number(fields[i]);
        if (!n) {
            reason = std::string(kFieldNames[i]) + " '" + std::string(fields[i]) + "' is not a finite number";
            return false;
        }
        v[i] = *n;
    }
    if (std::abs(v[kLatitude]) > 90 || std::abs(v[kLongitude]) > 180) {
        reason = "position out of range";
        return false;
    }
    if (v[kWindKt] < 0 || v[kWindFrom] < 0 || v[kWindFrom] > 360) {
        reason = "wind out of range";
        return false;
    }
    if (v[kTime] < 0) {
        reason = "negative time";
        return false;
    }
    for (int i = 0; i < kUnits; ++i)
        if (v[i] < kRanges[i].min || v[i] > kRanges[i].max) {
            reason = std::string(kFieldNames[i]) + " '" + std::string(fields[i]) + "' out of range";
            return false;
        }
    AircraftState s;
    s.latitude_deg = v[kLatitude];
    s.longitude_deg = v[kLongitude];
    s.altitude_m = v[kAltitudeM];
    s.indicated_airspeed_kt = v[kIndicatedKt];
    s.vertical_speed_ms = v[kVerticalFps] * kMetresPerFoot;
    s.turn_rate_degps = turn_rate(v[kTurnIndicator], v[kYawRate]);
    s.slip = std::clamp(v[kSlipSkid], -1.0, 1.0);
    s.wind_speed_kt = v[kWindKt];
    s.wind_from_deg = v[kWindFrom];
    s.units = unit_system(fields[kUnits]);
    s.panel_switch = panel_switch;
    state = s;
    sim_time_s = v[kTime];
    return true;
}

} // namespace panelhost
