// airspeed_plausibility.h - whether a log's recorded airspeed can be a
// flying glider's: compared with the ground speed between its fixes, so
// that an extension read with the wrong scale (a whole flight at 1 km/h)
// is caught instead of driving the airspeed dial and the total-energy vario.
#pragma once

#include <optional>
#include <vector>

#include "igc_reader.h"

namespace panelhost {

struct ImplausibleAirspeed {
    double median_airspeed_kmh; // over the fixes where the glider flies
    double median_ground_speed_kmh;
};

// A glider in flight flies faster than this through the air.
inline constexpr double kMinFlyingAirspeedKmh = 30.0;

// The airspeed field (IgcFix::ias_kmh or tas_kmh) judged over the fixes
// where the ground speed says the glider flies: nullopt when it is
// plausible, or when too few such fixes carry it to judge.
std::optional<ImplausibleAirspeed> implausible_airspeed(const std::vector<IgcFix> &fixes, double IgcFix::*field);

} // namespace panelhost
