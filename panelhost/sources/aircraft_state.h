// aircraft_state.h - the seam every flight source plugs into: the aircraft's
// state at one moment, and the source that answers "the state at flight
// time t". An IGC replay, the demo pilot and the live links (FlightGear,
// NMEA) are flight sources; StateMapper (state_mapper.h) turns their state
// into host variables.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "sim_variables.h"

namespace panelhost {
struct FlarmTraffic;
}

namespace panelhost {

inline constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// The aircraft's state at one moment, in plain SI-ish units; a field the
// source does not know is NaN (kUnknown).
struct AircraftState {
    double latitude_deg = kUnknown, longitude_deg = kUnknown; // WGS84, north and east positive
    double altitude_m = kUnknown;                             // GNSS/true altitude (the best the source has)
    double pressure_altitude_m = kUnknown;
    double ground_speed_ms = kUnknown, track_deg = kUnknown;  // over ground; track clockwise from true north
    // Where the source has them in step with its vertical speed (a replay's
    // fitted track): the ground velocity's rate of change and that of the
    // ground speed's kinetic height (ground speed^2 / 2g). The total
    // energy's speed term in a steady wind follows from them without
    // differencing speeds from frame to frame.
    double ground_accel_east_ms2 = kUnknown, ground_accel_north_ms2 = kUnknown;
    double ground_kinetic_rate_ms = kUnknown;
    double indicated_airspeed_kt = kUnknown;                  // IAS, where the source measures it
    double true_airspeed_kt = kUnknown;                       // TAS, where the source knows it
    double vertical_speed_ms = kUnknown;                      // plain vario (dh/dt), if the source measures it
    double te_vario_ms = kUnknown;                            // total-energy vario, if the source sends one
    double turn_rate_degps = kUnknown;                        // positive turning right
    double slip = kUnknown;                                   // ball deflection, -1..1, 0 centred
    double wind_speed_kt = kUnknown, wind_from_deg = kUnknown;
    int units = kUnitsUnknown;                                // UnitSystem
    double sim_time_s = kUnknown;                             // the source's own clock, where its data carries one
    double panel_switch = kUnknown;                           // the sim's switch behind the lamp (364): 0 off, 1 on
    // Traffic as the source's FLARM last reported it (flarm_traffic.h), each
    // report a new object; null where the source has none.
    std::shared_ptr<const FlarmTraffic> traffic;
};

inline bool known(double v)
{
    return !std::isnan(v);
}

// A source of aircraft state: an IGC replay, the demo, a live link.
class FlightSource {
public:
    virtual ~FlightSource() = default;
    // The state at flight time t_s (seconds since the source's start);
    // nullopt while it has none yet.
    virtual std::optional<AircraftState> state_at(double t_s) = 0;
    // For a source whose state changes only when data arrives (a live
    // link): a number that rises with each new state, so that a frame maps
    // only what is new. nullopt for a source that answers any time anew.
    virtual std::optional<uint64_t> sequence() const { return std::nullopt; }
};

} // namespace panelhost
