#include "sim_variables.h"

#include <array>
#include <cmath>


namespace panelhost {

namespace {

constexpr double kMetresPerMinuteOfLatitude = 1852.175925953;
constexpr double kLongitudeUnitsPerMinute = 13031248921.78; // 2^48 / 21600, cut after two decimals
constexpr double kMinutesPerTurn = 21600.0;
constexpr double kVarioPerMs = 256.0;
constexpr double kTurnPerDegps = 120.0;
constexpr double kSlipPerDeflection = 128.0; // 0.664 px per unit: the tube's end at 85 px

double same(double v)
{
    return v;
}

double latitude_encode(double deg)
{
    return deg * 60.0 * kMetresPerMinuteOfLatitude;
}
double latitude_decode(double m)
{
    return m / kMetresPerMinuteOfLatitude / 60.0;
}

// Longitude turns eastward from the zero meridian: west longitudes count
// from the far side, 0 up to (not including) the full turn.
double longitude_encode(double deg)
{
    double minutes = std::fmod(deg * 60.0, kMinutesPerTurn);
    if (minutes < 0)
        minutes += kMinutesPerTurn;
    return minutes * kLongitudeUnitsPerMinute;
}
double longitude_decode(double units)
{
    const double minutes = units / kLongitudeUnitsPerMinute;
    return (minutes < kMinutesPerTurn / 2 ? minutes : minutes - kMinutesPerTurn) / 60.0;
}

double vario_encode(double ms)
{
    return ms * kVarioPerMs;
}
double vario_decode(double v)
{
    return v / kVarioPerMs;
}
double turn_encode(double degps)
{
    return degps * kTurnPerDegps;
}
double turn_decode(double v)
{
    return v / kTurnPerDegps;
}
double slip_encode(double deflection)
{
    return deflection * kSlipPerDeflection;
}
double slip_decode(double v)
{
    return v / kSlipPerDeflection;
}

} // namespace

namespace sim {
const SimVariable airspeed{61, "airspeed_kt", "airspeed", "kt", same, same};
const SimVariable vertical_speed{65, "vario_ms", "vertical speed", "m/s", vario_encode, vario_decode};
const SimVariable slip{69, "slip", "slip ball deflection", "-1..1", slip_encode, slip_decode};
const SimVariable turn_rate{70, "turn_degps", "turn rate, positive right", "deg/s", turn_encode, turn_decode};
const SimVariable latitude{71, "latitude_deg", "latitude, north positive", "deg", latitude_encode, latitude_decode};
const SimVariable longitude{72, "longitude_deg", "longitude, east positive", "deg", longitude_encode,
                            longitude_decode};
const SimVariable altitude{73, "altitude_m", "altitude", "m", same, same};
const SimVariable units{335, "units", "unit system", "0/1/2", same, same};
const SimVariable wind_speed{343, "wind_kt", "wind speed", "kt", same, same};
const SimVariable wind_direction{344, "wind_from_deg", "wind direction (from)", "deg", same, same};
const SimVariable lamp{kVarLamp, "lamp", "lamp switch", "0/1", same, same};
} // namespace sim

std::span<const SimVariable *const> sim_variables()
{
    static const std::array<const SimVariable *, 11> all = {
        &sim::airspeed, &sim::vertical_speed, &sim::slip,       &sim::turn_rate,      &sim::latitude, &sim::longitude,
        &sim::altitude, &sim::units,          &sim::wind_speed, &sim::wind_direction, &sim::lamp,
    };
    return all;
}

const SimVariable *find_sim_variable(int32_t id)
{
    for (const SimVariable *v : sim_variables())
        if (v->id == id)
            return v;
    return nullptr;
}

double units_value(int unit_system)
{
    switch (unit_system) {
    case kUnitsNautical: return 0;
    case kUnitsImperial: return 1;
    default: return 2;
    }
}

} // namespace panelhost
