#include "flight_log.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "igc_reader.h"

namespace testsupport {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadiusKm = 6371.0;

double radians(double minutes)
{
    return minutes / 60.0 * kPi / 180.0;
}

} // namespace

std::vector<IgcFix> read_igc_fixes(const std::string &path)
{
    std::vector<IgcFix> fixes;
    for (const panelhost::IgcFix &f : panelhost::read_igc(path, std::cerr).fixes)
        fixes.push_back({static_cast<int>(f.time_s), f.latitude_deg * 60, f.longitude_deg * 60, f.valid});
    return fixes;
}

double great_circle_km(double lat1_min, double lon1_min, double lat2_min, double lon2_min)
{
    const double p1 = radians(lat1_min), p2 = radians(lat2_min), dl = radians(lon2_min - lon1_min);
    const double h = std::sin((p2 - p1) / 2) * std::sin((p2 - p1) / 2) +
                     std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * kEarthRadiusKm * std::asin(std::sqrt(h));
}

double initial_bearing_deg(double lat1_min, double lon1_min, double lat2_min, double lon2_min)
{
    const double p1 = radians(lat1_min), p2 = radians(lat2_min), dl = radians(lon2_min - lon1_min);
    const double b = std::atan2(std::sin(dl) * std::cos(p2),
                                std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
    return std::fmod(b * 180 / kPi + 360, 360);
}

double angle_between(double a_deg, double b_deg)
{
    const double d = std::fabs(a_deg - b_deg);
    return std::min(d, 360 - d);
}

} // namespace testsupport
