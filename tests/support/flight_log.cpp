#include "flight_log.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace testsupport {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadiusKm = 6371.0;

double radians(double minutes)
{
    return minutes / 60.0 * kPi / 180.0;
}

} // namespace

// B HHMMSS DDMMmmm N/S DDDMMmmm E/W A/V ...
std::vector<IgcFix> read_igc_fixes(const std::string &path)
{
    std::vector<IgcFix> fixes;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 25 || line[0] != 'B')
            continue;
        IgcFix f{};
        f.seconds_of_day = std::stoi(line.substr(1, 2)) * 3600 + std::stoi(line.substr(3, 2)) * 60 +
                           std::stoi(line.substr(5, 2));
        f.latitude_min = std::stoi(line.substr(7, 2)) * 60 + std::stoi(line.substr(9, 5)) / 1000.0;
        if (line[14] == 'S')
            f.latitude_min = -f.latitude_min;
        f.longitude_min = std::stoi(line.substr(15, 3)) * 60 + std::stoi(line.substr(18, 5)) / 1000.0;
        if (line[23] == 'W')
            f.longitude_min = -f.longitude_min;
        f.valid = line[24] == 'A';
        fixes.push_back(f);
    }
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
