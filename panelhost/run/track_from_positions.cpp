#include "track_from_positions.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace panelhost {

namespace {

constexpr double kMetresPerDegree = 60 * 1852.0;

} // namespace

void TrackFromPositions::add(double t_s, double latitude_deg, double longitude_deg)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(t_s) || !std::isfinite(latitude_deg) || !std::isfinite(longitude_deg))
        return;
    if (!have_anchor_ || t_s < last_t_s_ || t_s - last_t_s_ > kMaxGapS) {
        have_anchor_ = true;
        anchor_t_s_ = last_t_s_ = t_s;
        anchor_latitude_deg_ = latitude_deg;
        anchor_longitude_deg_ = longitude_deg;
        ground_speed_ms_ = track_deg_ = kNaN;
        return;
    }
    last_t_s_ = t_s;
    const double span = t_s - anchor_t_s_;
    if (span < kMinSpanS)
        return;
    const double north = (latitude_deg - anchor_latitude_deg_) * kMetresPerDegree;
    const double east = std::remainder(longitude_deg - anchor_longitude_deg_, 360.0) * kMetresPerDegree *
                        std::cos((latitude_deg + anchor_latitude_deg_) / 2 * std::numbers::pi / 180);
    ground_speed_ms_ = std::hypot(north, east) / span;
    track_deg_ = ground_speed_ms_ >= kMinTrackSpeedMs
                     ? std::fmod(std::atan2(east, north) * 180 / std::numbers::pi + 360, 360)
                     : kNaN;
    anchor_t_s_ = t_s;
    anchor_latitude_deg_ = latitude_deg;
    anchor_longitude_deg_ = longitude_deg;
}

} // namespace panelhost
