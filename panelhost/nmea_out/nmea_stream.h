// nmea_stream.h - what the NMEA output sends when: the latest state the
// panel applied (any source, through the state mapper) turned into
// sentences on the wall clock's schedule:
//   position (GPRMC, GPGGA, PGRMZ) at each new state, at most kPositionHz
//       a second, and at least once a second while nothing new comes (a
//       paused replay holds its position);
//   LXWP0 every kLxwp0PeriodS, its six vario readings sampled across the
//       last second of the source's own time (the readings stay put while
//       the source does).
//   PFLAU and its PFLAA, each FLARM report the source passed on, once,
//       after a position (a FLARM on the NMEA input, passed through).
// A jump of the source's time (a seek, a reconnect) forgets the vario
// history, so the readings after it are of the new place only.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "nmea_writer.h"
#include "sources/state_mapper.h"

namespace panelhost {

class NmeaStream {
public:
    static constexpr double kPositionHz = 10.0;
    static constexpr double kHoldPeriodS = 1.0;
    static constexpr double kLxwp0PeriodS = 0.2;
    // A step of the source's time outside [0, kMaxStepS] is a jump.
    static constexpr double kMaxStepS = 10.0;

    // A state the mapper applied, with what it derived, at the source's
    // time `t_s`.
    void applied(const AircraftState &s, const DerivedValues &d, double t_s);
    // The sentences due at monotonic wall time `now_s`, stamped `utc`;
    // empty when none is.
    std::string due(double now_s, const UtcStamp &utc);
    bool has_state() const { return state_.has_value(); }

private:
    Lxwp0Values lxwp0_values() const;

    struct VarioReading {
        double t_s, ms;
    };
    std::optional<AircraftState> state_;
    DerivedValues derived_;
    double t_s_ = 0;
    bool fresh_ = false; // a state came since the last position
    std::deque<VarioReading> vario_;
    std::optional<double> last_position_s_, next_lxwp0_s_;
    std::shared_ptr<const FlarmTraffic> sent_traffic_; // the last report written
};

} // namespace panelhost
