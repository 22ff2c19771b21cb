// glider_polar.h - the demo glider's speed polar: sink rate against airspeed,
// and the speeds a pilot flies by it.
#pragma once

namespace demoflight {

// A quadratic polar w(v) = a v^2 + b v + c (v airspeed in m/s, w sink rate in
// m/s, positive down), fitted through three measured points.
struct GliderPolar {
    double a = 0, b = 0, c = 0;

    static GliderPolar through(double v1, double w1, double v2, double w2, double v3, double w3);
    // The demo's standard-class glider: 0.60 m/s at 80 km/h, 0.70 m/s at
    // 100 km/h (L/D 40), 1.60 m/s at 150 km/h.
    static GliderPolar standard_class();

    double sink(double v) const { return (a * v + b) * v + c; }
    // Sink in a level turn at `bank_rad`: the load factor 1/cos(bank) raises
    // the sink by its power 3/2 at the same airspeed.
    double sink_in_turn(double v, double bank_rad) const;
    double min_sink_speed() const { return -b / (2 * a); }
    // Speed to fly between climbs of `climb_ms` (MacCready): the tangent from
    // (0, -climb) to the polar, v = sqrt((c + climb) / a).
    double speed_to_fly(double climb_ms) const;
};

} // namespace demoflight
