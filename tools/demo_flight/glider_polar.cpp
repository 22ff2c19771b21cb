/*
 * Fits the sink curve through three points and derives turning sink and cruise speed from it.
 */
#include "glider_polar.h"

#include <cmath>

namespace demoflight {

// The three speeds must differ, or a divisor becomes zero.
GliderPolar GliderPolar::through(double v1, double w1, double v2, double w2, double v3, double w3)
{
    // Divided differences of the three points.
    const double d12 = (w2 - w1) / (v2 - v1);
    const double d23 = (w3 - w2) / (v3 - v2);
    GliderPolar p;
    p.a = (d23 - d12) / (v3 - v1);
    p.b = d12 - p.a * (v1 + v2);
    p.c = w1 - (p.a * v1 + p.b) * v1;
    return p;
}

GliderPolar GliderPolar::standard_class()
{
    constexpr double kmh = 1 / 3.6;
    return through(80 * kmh, 0.60, 100 * kmh, 0.70, 150 * kmh, 1.60);
}

double GliderPolar::sink_in_turn(double v, double bank_rad) const
{
    return sink(v) / std::pow(std::cos(bank_rad), 1.5);
}

// With the standard-class polar, a 2 m/s climb gives about 39 m/s, or 141 km/h.
double GliderPolar::speed_to_fly(double climb_ms) const
{
    return std::sqrt((c + climb_ms) / a);
}

} // namespace demoflight
