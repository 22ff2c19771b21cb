// sim_variables.h - the one catalogue of the simulation variables the gauges
// read: id, meaning, unit, and the conversion from that unit to the value the
// host delivers. Every driver that feeds the panel (a flight, a live link)
// sets variables through these named entries instead of bare numbers; the
// script's `var ID VALUE` stays the raw way in.
#pragma once

#include <cstdint>
#include <span>

#include "host_variables.h"

namespace panelhost {

struct SimVariable {
    int32_t id;
    const char *name;    // short name, e.g. for CSV columns
    const char *meaning;
    const char *unit;    // the unit `encode` takes
    double (*encode)(double value); // unit value -> host value
    double (*decode)(double host);  // host value -> unit value
};

namespace sim {
// 61: airspeed, knots as delivered (the airspeed gauge shows km/h).
extern const SimVariable airspeed;
// 65: vertical speed, 256 per m/s (one dial unit of the variometer).
extern const SimVariable vertical_speed;
// 69: slip ball deflection, -1..1 (ball at either end of the tube), 128 per unit;
// positive puts the ball to the right.
extern const SimVariable slip;
// 70: turn rate, 120 per degree per second, positive turning right: a
// standard-rate turn of 3 deg/s reads 360 and leans the needle onto its first mark.
extern const SimVariable turn_rate;
// 71: latitude in degrees north, delivered as metres north (minutes x 1852.175925953).
extern const SimVariable latitude;
// 72: longitude in degrees east, delivered in 1/2^48 of a turn eastward
// (minutes east 0 up to 21600 x 13031248921.78).
extern const SimVariable longitude;
// 73: altitude, metres.
extern const SimVariable altitude;
// 335: the unit system, as the host numbers it (see units_value()).
extern const SimVariable units;
// 343: wind speed, knots.
extern const SimVariable wind_speed;
// 344: the direction the wind blows from, degrees.
extern const SimVariable wind_direction;
// 364: the lamp switch: 1 on, 0 off (toggled by the flashlight's event; the
// turn needle returns to the centre while it reads 0).
extern const SimVariable lamp;
} // namespace sim

// Every entry, in id order.
std::span<const SimVariable *const> sim_variables();
// The entry for `id`, nullptr when the catalogue has none.
const SimVariable *find_sim_variable(int32_t id);

// Sets a catalogued variable from a value in its unit.
inline void set_variable(HostVariables &vars, const SimVariable &v, double value)
{
    vars.set(v.id, v.encode(value));
}
// Reads a catalogued variable in its unit.
inline double get_variable(const HostVariables &vars, const SimVariable &v)
{
    return v.decode(vars.get(v.id));
}

// Unit systems a source or the command line can name.
enum UnitSystem : int { kUnitsUnknown = -1, kUnitsMetric = 0, kUnitsNautical = 1, kUnitsImperial = 2 };

// The value of variable 335 for a unit system (UnitSystem above): the navigator knows three settings, 0 (feet,
// nautical miles, wind in knots), 1 (feet, kilometres, wind in km/h) and 2
// (metres, kilometres, wind in km/h). Metric is 2, nautical 0, imperial 1
// (feet with kilometres: the one setting with feet that is not nautical).
double units_value(int unit_system);

} // namespace panelhost
