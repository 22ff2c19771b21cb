#include "airspeed_plausibility.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace panelhost {

namespace {

constexpr double kMetresPerDegree = 60 * 1852.0;
// Faster than this over ground is flight, not a tow out or a trailer.
constexpr double kFlyingGroundSpeedKmh = 50.0;
// Fixes further apart than this say little of the speed between them.
constexpr double kMaxFixGapS = 60.0;
// Fewer flying fixes than this (a minute at one a second) are too few to judge.
constexpr size_t kMinFlyingFixes = 60;

double median(std::vector<double> &values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

std::optional<ImplausibleAirspeed> implausible_airspeed(const std::vector<IgcFix> &fixes, double IgcFix::*field)
{
    std::vector<double> airspeeds, ground_speeds;
    for (size_t k = 1; k < fixes.size(); ++k) {
        const IgcFix &a = fixes[k - 1], &b = fixes[k];
        const double dt = b.time_s - a.time_s;
        if (std::isnan(b.*field) || !(dt > 0 && dt <= kMaxFixGapS))
            continue;
        const double north = (b.latitude_deg - a.latitude_deg) * kMetresPerDegree;
        const double east = std::remainder(b.longitude_deg - a.longitude_deg, 360.0) * kMetresPerDegree *
                            std::cos(a.latitude_deg * std::numbers::pi / 180);
        const double ground_kmh = std::hypot(north, east) / dt * 3.6;
        if (ground_kmh < kFlyingGroundSpeedKmh)
            continue;
        airspeeds.push_back(b.*field);
        ground_speeds.push_back(ground_kmh);
    }
    if (airspeeds.size() < kMinFlyingFixes)
        return std::nullopt;
    const double airspeed = median(airspeeds);
    if (airspeed >= kMinFlyingAirspeedKmh)
        return std::nullopt;
    return ImplausibleAirspeed{airspeed, median(ground_speeds)};
}

} // namespace panelhost
