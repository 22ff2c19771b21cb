// state_mapper.h - the one mapping from an aircraft state (aircraft_state.h)
// to the host variables, through the catalogue (sim_variables.h). It derives
// what the state lacks and keeps the filters' state between frames:
//   vario (65)     the state's vertical speed, else the altitude's rate of
//                  change through a first-order lag of kVarioLagS, as a
//                  variometer's needle follows the air;
//   turn rate (70) the state's, else the change of track per second (wrapping
//                  through north) through a lag of kTurnLagS, 0 below
//                  kMinTrackSpeedMs where the track means nothing;
//   airspeed (61)  the state's, else ground speed corrected by the wind;
//   wind (343/344) the fixed wind of the settings (--wind), else the state's,
//                  else the circling estimate (circling_wind.h), else calm;
//   slip (69)      the state's, else 0;
//   units (335)    the settings' (--units), else the state's, else metric.
// Lamp (364): the mapper switches it on once, at the first state it applies
// (the start of a flight); from then on it belongs to the pilot: the
// flashlight's event toggles it and the mapper never writes it again.
#pragma once

#include <optional>

#include "circling_wind.h"
#include "host_variables.h"
#include "sources/aircraft_state.h"

namespace panelhost {

struct FixedWind {
    double from_deg;
    double speed_kt;
};

struct MapperSettings {
    std::optional<FixedWind> wind; // --wind DIR/SPEED
    std::optional<int> units;      // --units, a UnitSystem
};

// What the mapper derived at its last apply, in the catalogue's units.
struct DerivedValues {
    double vario_ms = 0;
    double turn_rate_degps = 0;
    double airspeed_kt = 0;
    double wind_speed_kt = 0, wind_from_deg = 0;
    bool wind_estimated = false; // from a circling fit
};

class StateMapper {
public:
    static constexpr double kVarioLagS = 1.5;
    static constexpr double kTurnLagS = 1.0;
    static constexpr double kMinTrackSpeedMs = 5.0;
    // A gap longer than this (a jump of the clock) restarts the filters.
    static constexpr double kMaxGapS = 10.0;

    explicit StateMapper(MapperSettings settings = {});

    void apply(const AircraftState &s, double t_s, HostVariables &vars);
    // Forgets the filters and the wind estimate, as for a new flight.
    void reset();
    const DerivedValues &derived() const { return derived_; }
    // The memory a copy holds, for the replay's checkpoint count.
    size_t memory_bytes() const { return sizeof *this - sizeof circling_ + circling_.memory_bytes(); }

private:
    void derive(const AircraftState &s, double t_s);

    MapperSettings settings_;
    DerivedValues derived_;
    CirclingWind circling_;
    std::optional<WindEstimate> estimate_;
    bool started_ = false;
    double last_t_s_ = 0;
    double last_altitude_m_ = kUnknown;
    double last_track_deg_ = kUnknown;
};

} // namespace panelhost
