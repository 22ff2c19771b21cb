#include "circling_wind.h"
#include "units.h"

#include <cmath>

namespace panelhost {

namespace {

constexpr double kMinAirspeedMs = 8.0;
// The fit is rejected when the points stray from the circle by more than
// this share of its radius (RMS): the glider did not fly a steady circle
// (the first turn into a thermal, slowing down). Such a circle's wind,
// taken into the total energy, would read as lift and sink round the turn.
constexpr double kMaxResidualShare = 0.1;

// Solves the 3x3 system a x = b by Cramer's rule; false when singular.
bool solve3(const double a[3][3], const double b[3], double x[3])
{
    auto det = [](const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det(a);
    if (std::fabs(d) < 1e-9)
        return false;
    for (int c = 0; c < 3; ++c) {
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                m[r][k] = k == c ? b[r] : a[r][k];
        x[c] = det(m) / d;
    }
    return true;
}

} // namespace

double turn_between(double from_deg, double to_deg)
{
    double d = std::fmod(to_deg - from_deg, 360.0);
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    return d;
}

void CirclingWind::reset()
{
    samples_.clear();
    turned_deg_ = 0;
    direction_ = 0;
}

std::optional<WindEstimate> CirclingWind::add(double t_s, double ground_speed_ms, double track_deg,
                                              double turn_rate_degps)
{
    if (!std::isfinite(ground_speed_ms) || !std::isfinite(track_deg) || !std::isfinite(turn_rate_degps)) {
        reset();
        return std::nullopt;
    }
    const int direction = turn_rate_degps >= kCirclingDegps ? 1 : turn_rate_degps <= -kCirclingDegps ? -1 : 0;
    if (direction == 0 || direction != direction_) {
        // Straight flight or a reversal: a circle starts afresh.
        reset();
        direction_ = direction;
        if (direction == 0)
            return std::nullopt;
    } else if (t_s - last_sample_s_ < kSampleSpacingS) {
        return std::nullopt;
    } else {
        turned_deg_ += turn_between(last_track_deg_, track_deg);
    }
    const double rad = track_deg * kPi / 180;
    samples_.push_back({ground_speed_ms * std::sin(rad), ground_speed_ms * std::cos(rad)});
    last_track_deg_ = track_deg;
    last_sample_s_ = t_s;
    if (std::fabs(turned_deg_) < 360)
        return std::nullopt;
    const std::optional<WindEstimate> estimate = fit();
    // The next circle starts at this sample.
    const Velocity last = samples_.back();
    samples_.assign(1, last);
    turned_deg_ = 0;
    return estimate;
}

std::optional<WindEstimate> CirclingWind::fit() const
{
    // Least squares for D, E, F in x^2 + y^2 + D x + E y + F = 0.
    double a[3][3] = {}, b[3] = {};
    for (const Velocity &v : samples_) {
        const double row[3] = {v.east, v.north, 1.0};
        const double rhs = -(v.east * v.east + v.north * v.north);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                a[r][c] += row[r] * row[c];
            b[r] += row[r] * rhs;
        }
    }
    double x[3];
    if (!solve3(a, b, x))
        return std::nullopt;
    const double ce = -x[0] / 2, cn = -x[1] / 2;
    const double r2 = ce * ce + cn * cn - x[2];
    if (!(r2 > kMinAirspeedMs * kMinAirspeedMs))
        return std::nullopt;
    const double radius = std::sqrt(r2);
    double residual2 = 0;
    for (const Velocity &v : samples_) {
        const double d = std::hypot(v.east - ce, v.north - cn) - radius;
        residual2 += d * d;
    }
    if (std::sqrt(residual2 / samples_.size()) > kMaxResidualShare * radius)
        return std::nullopt;
    const double speed_ms = std::hypot(ce, cn);
    // The centre is where the wind blows to; it comes from the opposite side.
    double from = std::atan2(-ce, -cn) * 180 / kPi;
    if (from < 0)
        from += 360;
    return WindEstimate{speed_ms / kMsPerKnot, speed_ms == 0 ? 0.0 : from, radius};
}

} // namespace panelhost
