/*
 * Turns turn point text and IGC logs into lists of positions in minutes of arc, and works out
 * spherical distances and directions. read_turn_points cuts each line into fields and hands the
 * two coordinates to seconds_form_minutes, while read_igc_fixes leaves the parsing to
 * panelhost::read_igc and converts units. The distance and bearing functions take the same minutes
 * and pass them through radians, so positions from either reader can go straight in.
 */
#include "flight_log.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "igc_reader.h"

namespace testsupport {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadiusKm = 6371.0;

double radians(double minutes)
{
    return minutes / 60.0 * kPi / 180.0;
}

std::vector<std::string> split_fields(const std::string &line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ','))
        fields.push_back(field);
    return fields;
}

// "DD:MM:SSN" or "DDD:MM:SSE", the form the file uses.
double seconds_form_minutes(const std::string &text, size_t degree_digits)
{
    // The one-character separators are skipped by position: "50:29:57N" with 2 degree digits gives
    // 50 * 60 + 29 + 57 / 60 = 3029.95. std::stoi throws when a part doesn't start with a number.
    const double degrees = std::stoi(text.substr(0, degree_digits));
    const double minutes = std::stoi(text.substr(degree_digits + 1, 2));
    const double seconds = std::stoi(text.substr(degree_digits + 4, 2));
    const double value = degrees * 60 + minutes + seconds / 60;
    return text.find_first_of("SW") != std::string::npos ? -value : value;
}

} // namespace

std::vector<TurnPoint> read_turn_points(const std::string &dat)
{
    std::vector<TurnPoint> points;
    std::istringstream lines(dat);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto f = split_fields(line);
        // The size test comes first because f[4] and f[5] exist only from six fields on. A point
        // whose attributes are just "L" is skipped too.
        if (f.size() < 6 || f[4].substr(0, 9).find_first_of("TSFR") == std::string::npos)
            continue;
        std::string name = f[5].substr(0, 12);
        name.resize(12, ' ');
        points.push_back({name, seconds_form_minutes(f[1], 2), seconds_form_minutes(f[2], 3)});
    }
    return points;
}

std::vector<IgcFix> read_igc_fixes(const std::string &path)
{
    std::vector<IgcFix> fixes;
    for (const panelhost::IgcFix &f : panelhost::read_igc(path, std::cerr).fixes)
        fixes.push_back({static_cast<int>(f.time_s), f.latitude_deg * 60, f.longitude_deg * 60, f.valid});
    return fixes;
}

double great_circle_km(double lat1_min, double lon1_min, double lat2_min, double lon2_min)
{
    // Haversine form, which stays accurate for short legs; one degree of latitude (60 minutes)
    // gives about 111.19 km.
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
    // atan2 gives -180 to 180, so 360 is added before the remainder: -90 becomes 270, and 90
    // becomes 450 and then 90 again.
    return std::fmod(b * 180 / kPi + 360, 360);
}

double angle_between(double a_deg, double b_deg)
{
    // Directions 350 and 10 differ by 340, which the next step turns into 20. The inputs must lie
    // within 360 degrees of each other, or the result goes negative.
    const double d = std::fabs(a_deg - b_deg);
    return std::min(d, 360 - d);
}

} // namespace testsupport
