#include "needle_motion.h"

#include <cmath>

namespace panelhost {

namespace {

constexpr double kPi = 3.14159265358979323846;

double unwrapped_direction(const ELEMENT_NEEDLE &needle, int index)
{
    double previous = direction_deg(needle.header.position, needle.scale_points[0].point);
    for (int i = 1; i <= index; ++i) {
        double d = direction_deg(needle.header.position, needle.scale_points[i].point);
        while (d < previous)
            d += 360.0;
        previous = d;
    }
    return previous;
}

} // namespace

double direction_deg(PIXPOINT pivot, PIXPOINT point)
{
    const double dx = point.x - pivot.x;
    const double dy = point.y - pivot.y;
    double deg = std::atan2(dx, -dy) * 180.0 / kPi;
    if (deg < 0)
        deg += 360.0;
    return deg;
}

double scale_direction_deg(const ELEMENT_NEEDLE &needle, double value)
{
    const int count = needle.scale_point_count;
    if (needle.scale_points == nullptr || count <= 0)
        return 0.0;
    if (std::isnan(value) || value <= needle.scale_points[0].value)
        return unwrapped_direction(needle, 0);
    for (int i = 1; i < count; ++i) {
        const NEEDLE_SCALE_POINT &hi = needle.scale_points[i];
        if (value <= hi.value) {
            const NEEDLE_SCALE_POINT &lo = needle.scale_points[i - 1];
            const double d0 = unwrapped_direction(needle, i - 1);
            const double d1 = unwrapped_direction(needle, i);
            const double span = hi.value - lo.value;
            const double f = span > 0 ? (value - lo.value) / span : 1.0;
            return d0 + (d1 - d0) * f;
        }
    }
    return unwrapped_direction(needle, count - 1);
}

double turn_towards(double shown, double target, double max_turn_deg)
{
    if (std::isnan(target))
        return shown;
    if (max_turn_deg <= 0 || std::fabs(target - shown) <= max_turn_deg)
        return target;
    return target > shown ? shown + max_turn_deg : shown - max_turn_deg;
}

} // namespace panelhost
