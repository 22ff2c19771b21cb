#include "state_mapper.h"

#include <cmath>

#include "sim_variables.h"
#include "units.h"

namespace panelhost {

namespace {


// One step of a first-order lag with time constant tau over dt.
double lag(double smoothed, double input, double dt_s, double tau_s)
{
    return smoothed + (input - smoothed) * (1.0 - std::exp(-dt_s / tau_s));
}

// GNSS altitude, the pressure altitude where GNSS reads 0 (no 3D fix).
double best_altitude(const AircraftState &s)
{
    return known(s.altitude_m) && s.altitude_m != 0 ? s.altitude_m : s.pressure_altitude_m;
}

} // namespace

StateMapper::StateMapper(MapperSettings settings) : settings_(settings) {}

void StateMapper::reset()
{
    derived_ = {};
    circling_.reset();
    estimate_.reset();
    started_ = false;
    last_altitude_m_ = kUnknown;
    last_track_deg_ = kUnknown;
}

void StateMapper::derive(const AircraftState &s, double t_s)
{
    const double dt = t_s - last_t_s_;
    const bool continuing = started_ && dt > 0 && dt <= kMaxGapS;
    const bool moving = known(s.ground_speed_ms) && known(s.track_deg) && s.ground_speed_ms >= kMinTrackSpeedMs;

    const double altitude = best_altitude(s);
    if (known(s.vertical_speed_ms)) {
        derived_.vario_ms = s.vertical_speed_ms;
    } else if (continuing && known(altitude) && known(last_altitude_m_)) {
        derived_.vario_ms = lag(derived_.vario_ms, (altitude - last_altitude_m_) / dt, dt, kVarioLagS);
    } else if (!continuing) {
        derived_.vario_ms = 0;
    }

    if (known(s.turn_rate_degps)) {
        derived_.turn_rate_degps = s.turn_rate_degps;
    } else if (continuing && moving && known(last_track_deg_)) {
        derived_.turn_rate_degps =
            lag(derived_.turn_rate_degps, turn_between(last_track_deg_, s.track_deg) / dt, dt, kTurnLagS);
    } else if (!continuing || !moving) {
        derived_.turn_rate_degps = 0;
    }

    if (known(s.ground_speed_ms) && known(s.track_deg)) {
        if (auto e = circling_.add(t_s, s.ground_speed_ms, s.track_deg, derived_.turn_rate_degps)) {
            // Each new circle's fit is averaged with the estimate so far.
            if (estimate_) {
                const double a = estimate_->from_deg * kPi / 180, b = e->from_deg * kPi / 180;
                const double x = (estimate_->speed_kt * std::sin(a) + e->speed_kt * std::sin(b)) / 2;
                const double y = (estimate_->speed_kt * std::cos(a) + e->speed_kt * std::cos(b)) / 2;
                e->speed_kt = std::hypot(x, y);
                e->from_deg = std::fmod(std::atan2(x, y) * 180 / kPi + 360, 360);
            }
            estimate_ = e;
        }
    }

    derived_.wind_estimated = false;
    if (settings_.wind) {
        derived_.wind_speed_kt = settings_.wind->speed_kt;
        derived_.wind_from_deg = settings_.wind->from_deg;
    } else if (known(s.wind_speed_kt) && known(s.wind_from_deg)) {
        derived_.wind_speed_kt = s.wind_speed_kt;
        derived_.wind_from_deg = s.wind_from_deg;
    } else if (estimate_) {
        derived_.wind_speed_kt = estimate_->speed_kt;
        derived_.wind_from_deg = estimate_->from_deg;
        derived_.wind_estimated = true;
    } else {
        derived_.wind_speed_kt = 0;
        derived_.wind_from_deg = 0;
    }

    if (known(s.indicated_airspeed_kt)) {
        derived_.airspeed_kt = s.indicated_airspeed_kt;
    } else if (known(s.true_airspeed_kt)) {
        derived_.airspeed_kt = s.true_airspeed_kt;
    } else if (known(s.ground_speed_ms) && known(s.track_deg)) {
        // Air velocity = ground velocity - wind velocity; the wind blows
        // towards from + 180, so subtracting it adds (sin, cos) of from.
        const double t = s.track_deg * kPi / 180, w = derived_.wind_from_deg * kPi / 180;
        const double wind_ms = derived_.wind_speed_kt * kMsPerKnot;
        const double east = s.ground_speed_ms * std::sin(t) + wind_ms * std::sin(w);
        const double north = s.ground_speed_ms * std::cos(t) + wind_ms * std::cos(w);
        derived_.airspeed_kt = std::hypot(east, north) / kMsPerKnot;
    } else {
        derived_.airspeed_kt = 0;
    }

    last_altitude_m_ = altitude;
    last_track_deg_ = moving ? s.track_deg : kUnknown;
    last_t_s_ = t_s;
}

void StateMapper::apply(const AircraftState &s, double t_s, HostVariables &vars)
{
    if (!started_)
        set_variable(vars, sim::lamp, 1);
    derive(s, t_s);
    started_ = true;

    if (known(s.latitude_deg) && known(s.longitude_deg)) {
        set_variable(vars, sim::latitude, s.latitude_deg);
        set_variable(vars, sim::longitude, s.longitude_deg);
    }
    const double altitude = best_altitude(s);
    if (known(altitude))
        set_variable(vars, sim::altitude, altitude);
    set_variable(vars, sim::vertical_speed, derived_.vario_ms);
    set_variable(vars, sim::turn_rate, derived_.turn_rate_degps);
    set_variable(vars, sim::airspeed, derived_.airspeed_kt);
    set_variable(vars, sim::slip, known(s.slip) ? s.slip : 0.0);
    set_variable(vars, sim::wind_speed, derived_.wind_speed_kt);
    set_variable(vars, sim::wind_direction, derived_.wind_from_deg);
    const int units = settings_.units ? *settings_.units : s.units != kUnitsUnknown ? s.units : kUnitsMetric;
    set_variable(vars, sim::units, units_value(units));
}

} // namespace panelhost
