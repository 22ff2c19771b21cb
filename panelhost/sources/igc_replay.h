// igc_replay.h - an IGC flight log as a flight source: the state at flight
// time t (0 at the first fix), interpolated between fixes so that position,
// speed and track move smoothly. Position and altitude follow a Catmull-Rom
// spline over the four fixes around t (a cubic through the two fixes either
// side of t whose slope at each fix is that of the chord between its
// neighbours, for uneven fix intervals). Ground speed, track, ground
// acceleration and climb are those of the fitted track (track_fit.h),
// interpolated linearly between fixes, so that the vario and airspeed
// derived from them follow the glider and not the fixes' noise. IAS, TAS
// and VAT, where the log has them, are interpolated linearly. From the last
// fix on the state stays at the last fix.
#pragma once

#include <cstddef>
#include <vector>

#include "igc_reader.h"
#include "track_fit.h"
#include "sources/aircraft_state.h"

namespace panelhost {

class IgcReplay : public FlightSource {
public:
    explicit IgcReplay(IgcFlight flight);

    std::optional<AircraftState> state_at(double t_s) override;

    // Flight time of the last fix.
    double duration_s() const;
    // UTC seconds from midnight of the first fix.
    double start_time_of_day_s() const { return flight_.fixes.front().time_s; }
    const IgcFlight &flight() const { return flight_; }

private:
    // Index i of the fix that starts the segment [i, i + 1] holding time t.
    size_t segment(double time_s);
    void set_motion(AircraftState &s, size_t i, double u) const;

    IgcFlight flight_;
    // For each fix, the index + 1 of the last valid (A) fix up to it; 0 for none.
    std::vector<size_t> last_valid_;
    std::vector<FittedMotion> motion_; // one per fix
    size_t cursor_ = 0; // the last segment, for the usual forward walk
};

} // namespace panelhost
