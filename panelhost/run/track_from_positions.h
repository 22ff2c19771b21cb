// track_from_positions.h - ground speed and track over ground from the
// positions a live feed sends, for a source that sends neither (FlightGear's
// protocol, Condor's UDP): the chord from the position about a second
// before to the latest, on the source's clock. A short chord would turn the
// positions' rounding into speed; a long gap (a paused sim) starts anew.
#pragma once

#include <limits>

namespace panelhost {

class TrackFromPositions {
public:
    // The chord spans at least this much of the source's clock.
    static constexpr double kMinSpanS = 0.9;
    // A position further apart than this from the one before starts anew.
    static constexpr double kMaxGapS = 10.0;
    // Slower than this over ground, the track means nothing.
    static constexpr double kMinTrackSpeedMs = 0.5;

    // The position at `t_s` (seconds on the source's clock).
    void add(double t_s, double latitude_deg, double longitude_deg);
    // Forgets the positions so far: the next one starts anew (a break in
    // the source's clock, after which a chord would span a jump).
    void restart() { have_anchor_ = false; }
    // NaN until two positions far enough apart in time came.
    double ground_speed_ms() const { return ground_speed_ms_; }
    // Clockwise from true north, 0..360; NaN also when too slow for a track.
    double track_deg() const { return track_deg_; }

private:
    bool have_anchor_ = false;
    double anchor_t_s_ = 0, anchor_latitude_deg_ = 0, anchor_longitude_deg_ = 0;
    double last_t_s_ = 0;
    double ground_speed_ms_ = std::numeric_limits<double>::quiet_NaN();
    double track_deg_ = std::numeric_limits<double>::quiet_NaN();
};

} // namespace panelhost
