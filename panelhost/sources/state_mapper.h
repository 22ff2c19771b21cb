// state_mapper.h - the one mapping from an aircraft state (aircraft_state.h)
// to the host variables, through the catalogue (sim_variables.h). It derives
// what the state lacks and keeps the filters' state between frames:
//   vario (65)     the source's total-energy vario where it sends one;
//                  else the state's vertical speed, or the altitude's rate
//                  of change through a first-order lag of kVarioLagS (as a
//                  variometer's needle follows the air), plus, unless
//                  --vario plain, the total-energy compensation: the rate of
//                  change of v^2/2g with v the true airspeed (through the
//                  same lag), so that a pull-up trading speed for height
//                  shows the air's climb, not the zoom; a source that
//                  gives its climb and speed rates from one fit (a replay,
//                  aircraft_state.h) has the terms added as they come,
//                  in step and without a further lag;
//   turn rate (70) the state's, else the change of track per second (wrapping
//                  through north) through a lag of kTurnLagS, 0 below
//                  kMinTrackSpeedMs where the track means nothing;
//   airspeed (61)  indicated: the state's IAS, else its TAS through the
//                  standard atmosphere's density at the altitude, else
//                  ground speed corrected by the wind; 0 on the ground
//                  (flying_state.h) unless the source measures it;
//   wind (343/344) the fixed wind of the settings (--wind), else the state's,
//                  else the circling estimate (circling_wind.h, taken only
//                  while flying), else calm;
//   slip (69)      the state's, else 0;
//   units (335)    the settings' (--units), else the state's, else metric.
// Lamp (364): the mapper switches it on once, at the first state it applies
// (the start of a flight); from then on the flashlight's event toggles it,
// and where the sim sends its own switch (AircraftState::panel_switch) the
// mapper follows that switch whenever it changes (and at its first value),
// so a toggle made on the panel alone holds until the sim's switch moves.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "circling_wind.h"
#include "flying_state.h"
#include "host_variables.h"
#include "sources/aircraft_state.h"

namespace panelhost {

struct FixedWind {
    double from_deg;
    double speed_kt;
};

struct DerivedValues;

struct MapperSettings {
    std::optional<FixedWind> wind; // --wind DIR/SPEED
    std::optional<int> units;      // --units, a UnitSystem
    bool total_energy = true;      // --vario te (default) or plain
    // Called at the end of each apply with the state, what was derived
    // from it and its time: the run's recorders (CSV, IGC) listen here.
    std::function<void(const AircraftState &, const DerivedValues &, double t_s)> on_applied = {};
};

// "te" or "plain" as MapperSettings::total_energy; throws std::invalid_argument.
bool parse_vario(const std::string &text);

// What the mapper derived at its last apply, in the catalogue's units.
struct DerivedValues {
    double vario_ms = 0;
    double turn_rate_degps = 0;
    double airspeed_kt = 0;
    double wind_speed_kt = 0, wind_from_deg = 0;
    bool wind_estimated = false; // from a circling fit
    bool flying = true;
    double true_airspeed_ms = 0; // the v of the total-energy term, 0 when unknown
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
    void derive_wind(const AircraftState &s, double t_s);
    void derive_airspeed(const AircraftState &s, double altitude_m);
    // The speed through the air of a ground velocity in the current wind.
    double air_speed_ms(double ground_east_ms, double ground_north_ms) const;

    MapperSettings settings_;
    DerivedValues derived_;
    CirclingWind circling_;
    FlyingState flying_state_;
    double plain_vario_ms_ = 0;  // dh/dt through the vario's lag
    double kinetic_rate_ms_ = 0; // d(v^2/2g)/dt through the vario's lag
    double gnss_te_ms_ = 0;      // the vario from GNSS speeds, through one more lag
    double last_kinetic_m_ = kUnknown;
    bool airspeed_from_air_ = false; // the source measured IAS or TAS
    bool wind_known_ = false;        // fixed, sent or estimated
    double last_ground_east_ms_ = kUnknown, last_ground_north_ms_ = kUnknown;
    std::optional<WindEstimate> estimate_;
    bool started_ = false;
    double last_t_s_ = 0;
    double last_altitude_m_ = kUnknown;
    double last_sim_time_s_ = kUnknown;
    double last_track_deg_ = kUnknown;
    double last_panel_switch_ = kUnknown;
};

} // namespace panelhost
