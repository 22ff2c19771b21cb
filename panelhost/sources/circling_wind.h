// circling_wind.h - the wind from the drift while circling, as glide
// computers estimate it. While the glider circles at a steady airspeed its
// ground velocity vector is the air velocity (constant length, turning
// round) plus the wind: over one full circle the tips of the ground velocity
// vectors lie on a circle whose centre is the wind vector. The estimator
// collects ground velocity samples through 360 degrees of turn and fits that
// circle by least squares (an algebraic fit of x^2 + y^2 + D x + E y + F = 0),
// the wind being the centre's offset from zero.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace panelhost {

struct WindEstimate {
    double speed_kt;
    double from_deg;  // the direction it blows from, 0 to below 360
    double airspeed_ms; // the fitted circle's radius
};

class CirclingWind {
public:
    // Turn rates at or above this (either way) count as circling.
    static constexpr double kCirclingDegps = 4.0;
    // Samples are taken at most this often, so the fit does not depend on
    // the frame rate.
    static constexpr double kSampleSpacingS = 0.5;

    // One moment of the flight. Returns an estimate each time a full circle
    // completes with a good fit.
    std::optional<WindEstimate> add(double t_s, double ground_speed_ms, double track_deg, double turn_rate_degps);
    void reset();
    // The memory it holds, for the replay's checkpoint count.
    size_t memory_bytes() const { return sizeof *this + samples_.capacity() * sizeof(Velocity); }

private:
    struct Velocity {
        double east, north;
    };
    std::optional<WindEstimate> fit() const;

    std::vector<Velocity> samples_;
    double turned_deg_ = 0;
    double last_track_deg_ = 0;
    double last_sample_s_ = 0;
    int direction_ = 0; // +1 right, -1 left, 0 not circling
};

// The signed smallest turn from a to b in degrees, -180 to 180.
double turn_between(double from_deg, double to_deg);

} // namespace panelhost
