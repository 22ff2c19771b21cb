#include "state_mapper.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sim_variables.h"
#include "standard_atmosphere.h"
#include "units.h"

namespace panelhost {

namespace {

constexpr double kGravity = 9.80665;
// A glider holding its height cannot gain or lose speed faster than this
// much energy height a second (its drag with the brakes out, a dive's pull
// aside): a larger swing of the kinetic term without a climb or sink to
// match is the GNSS speed's noise, not flight.
constexpr double kMaxLevelEnergyRateMs = 5.0;
constexpr double kGnssEnergyLagS = 2.0;
// No glider climbs, sinks, zooms or dives this fast, nor this far between
// two samples a second apart: a height (or energy height) that steps more
// is a glitch of the source, and is kept out of the vario's lags, where it
// would pin the needle for many seconds.
constexpr double kMaxHeightRateMs = 200.0;
constexpr double kMaxHeightStepM = 300.0;

bool implausible_step(double height_m, double last_height_m, double dt_s)
{
    if (!known(height_m) || !known(last_height_m))
        return false;
    const double step = std::fabs(height_m - last_height_m);
    return step > kMaxHeightStepM && step > kMaxHeightRateMs * dt_s;
}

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

// The altitude the air's density goes by: the pressure altitude, unless it
// is missing or 0 (a recorder without a pressure sensor writes 0).
double density_altitude(const AircraftState &s)
{
    return known(s.pressure_altitude_m) && s.pressure_altitude_m != 0 ? s.pressure_altitude_m : best_altitude(s);
}

} // namespace

bool parse_vario(const std::string &text)
{
    if (text == "te")
        return true;
    if (text == "plain")
        return false;
    throw std::invalid_argument("vario '" + text + "' is neither te nor plain");
}

StateMapper::StateMapper(MapperSettings settings) : settings_(settings) {}

void StateMapper::reset()
{
    *this = StateMapper(settings_);
}

void StateMapper::derive(const AircraftState &s, double t_s)
{
    const double dt = t_s - last_t_s_;
    const bool continuing = started_ && dt > 0 && dt <= kMaxGapS;
    const bool moving = known(s.ground_speed_ms) && known(s.track_deg) && s.ground_speed_ms >= kMinTrackSpeedMs;
    if (!continuing) {
        flying_state_.reset();
        kinetic_rate_ms_ = 0;
        last_kinetic_m_ = kUnknown;
    }

    const double altitude = best_altitude(s);
    // A glitch holds the filters where they were; the sample after it
    // (back where it was, or a real move of the sim) is measured from it
    // and held too.
    const bool altitude_glitch = continuing && implausible_step(altitude, last_altitude_m_, dt);
    if (known(s.vertical_speed_ms)) {
        plain_vario_ms_ = s.vertical_speed_ms;
    } else if (altitude_glitch) {
        // held
    } else if (continuing && known(altitude) && known(last_altitude_m_)) {
        plain_vario_ms_ = lag(plain_vario_ms_, (altitude - last_altitude_m_) / dt, dt, kVarioLagS);
    } else if (!continuing) {
        plain_vario_ms_ = 0;
    }
    const double plain_vario = plain_vario_ms_;
    derived_.flying = flying_state_.update(t_s, s.ground_speed_ms, plain_vario);

    if (known(s.turn_rate_degps)) {
        derived_.turn_rate_degps = s.turn_rate_degps;
    } else if (continuing && moving && known(last_track_deg_)) {
        derived_.turn_rate_degps =
            lag(derived_.turn_rate_degps, turn_between(last_track_deg_, s.track_deg) / dt, dt, kTurnLagS);
    } else if (!continuing || !moving) {
        derived_.turn_rate_degps = 0;
    }

    derive_wind(s, t_s);
    derive_airspeed(s, density_altitude(s));

    // Total energy: the kinetic energy per weight, v^2/2g, is height the
    // glider can trade; its rate of change is added to the climb. An
    // airspeed from the ground speed needs a wind: without one the drift
    // would read as pull-ups and dives while circling. The last sample's
    // airspeed is taken again through the current wind, so that a new
    // wind estimate is no step in the energy.
    double kinetic_m = kUnknown, last_kinetic_m = last_kinetic_m_;
    if (derived_.true_airspeed_ms > 0 && (airspeed_from_air_ || wind_known_)) {
        const double v = derived_.true_airspeed_ms;
        kinetic_m = v * v / (2 * kGravity);
        if (!airspeed_from_air_ && known(last_ground_east_ms_)) {
            const double v_last = air_speed_ms(last_ground_east_ms_, last_ground_north_ms_);
            last_kinetic_m = v_last * v_last / (2 * kGravity);
        }
        if (!std::isfinite(kinetic_m))
            kinetic_m = kUnknown;
    }
    // The source's own clock times its samples best (a live feed's packets
    // arrive in bursts); the panel's clock where it has none.
    const double source_dt = known(s.sim_time_s) && known(last_sim_time_s_) ? s.sim_time_s - last_sim_time_s_ : dt;
    const double kinetic_dt = source_dt > 0 && source_dt <= kMaxGapS ? source_dt : dt;
    const bool kinetic_glitch = altitude_glitch || implausible_step(kinetic_m, last_kinetic_m, kinetic_dt);
    if (continuing && kinetic_glitch) {
        // held
    } else if (continuing && known(kinetic_m) && known(last_kinetic_m))
        kinetic_rate_ms_ = lag(kinetic_rate_ms_, (kinetic_m - last_kinetic_m) / kinetic_dt, kinetic_dt, kVarioLagS);
    else if (!known(kinetic_m))
        kinetic_rate_ms_ = 0;
    last_kinetic_m_ = kinetic_m;
    if (known(s.ground_speed_ms) && known(s.track_deg) && !airspeed_from_air_) {
        last_ground_east_ms_ = s.ground_speed_ms * std::sin(s.track_deg * kPi / 180);
        last_ground_north_ms_ = s.ground_speed_ms * std::cos(s.track_deg * kPi / 180);
    } else {
        last_ground_east_ms_ = last_ground_north_ms_ = kUnknown;
    }

    // A source whose speed terms come with its climb from one fit (a
    // replay's track) gives the total energy's terms in step: the air
    // velocity is the ground's plus the wind's "from" vector, so in a
    // steady wind d(v_air^2/2g)/dt = d(v_ground^2/2g)/dt + wind . dv_ground/dt / g.
    // Neither term needs a further lag.
    const bool fitted = known(s.ground_kinetic_rate_ms) && known(s.ground_accel_east_ms2) &&
                        known(s.ground_accel_north_ms2) && known(s.vertical_speed_ms);
    if (known(s.te_vario_ms))
        derived_.vario_ms = s.te_vario_ms;
    else if (settings_.total_energy && derived_.flying && fitted && !airspeed_from_air_ && wind_known_) {
        const double w = derived_.wind_from_deg * kPi / 180, wind_ms = derived_.wind_speed_kt * kMsPerKnot;
        const double kinetic_rate =
            s.ground_kinetic_rate_ms +
            wind_ms * (std::sin(w) * s.ground_accel_east_ms2 + std::cos(w) * s.ground_accel_north_ms2) / kGravity;
        derived_.vario_ms = gnss_te_ms_ = plain_vario + kinetic_rate;
    } else if (settings_.total_energy && derived_.flying && known(kinetic_m)) {
        const double limit = std::fabs(plain_vario) + kMaxLevelEnergyRateMs;
        const double te = plain_vario + std::clamp(kinetic_rate_ms_, -limit, limit);
        // An airspeed from GNSS speeds wavers from fix to fix: the energy
        // goes through one more lag (both of its terms alike, so that a
        // pull-up still cancels).
        gnss_te_ms_ = airspeed_from_air_ || !continuing ? te : lag(gnss_te_ms_, te, dt, kGnssEnergyLagS);
        derived_.vario_ms = airspeed_from_air_ ? te : gnss_te_ms_;
    } else {
        derived_.vario_ms = gnss_te_ms_ = plain_vario;
    }

    // However absurd a value that got this far, the filters go on from a
    // number, never from NaN or infinity.
    for (double *state : {&plain_vario_ms_, &kinetic_rate_ms_, &gnss_te_ms_, &derived_.vario_ms})
        if (!std::isfinite(*state))
            *state = 0;

    last_altitude_m_ = altitude;
    last_sim_time_s_ = s.sim_time_s;
    last_track_deg_ = moving ? s.track_deg : kUnknown;
    last_t_s_ = t_s;
}

void StateMapper::derive_wind(const AircraftState &s, double t_s)
{
    if (!derived_.flying) {
        // Standing or rolling on the ground: the track says nothing of the air.
        circling_.reset();
    } else if (known(s.ground_speed_ms) && known(s.track_deg)) {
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
    wind_known_ = true;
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
        wind_known_ = false;
    }
}

double StateMapper::air_speed_ms(double ground_east_ms, double ground_north_ms) const
{
    // Air velocity = ground velocity - wind velocity; the wind blows
    // towards from + 180, so subtracting it adds (sin, cos) of from.
    const double w = derived_.wind_from_deg * kPi / 180, wind_ms = derived_.wind_speed_kt * kMsPerKnot;
    return std::hypot(ground_east_ms + wind_ms * std::sin(w), ground_north_ms + wind_ms * std::cos(w));
}

void StateMapper::derive_airspeed(const AircraftState &s, double altitude_m)
{
    const bool have_altitude = known(altitude_m);
    derived_.true_airspeed_ms = 0;
    airspeed_from_air_ = known(s.indicated_airspeed_kt) || known(s.true_airspeed_kt);
    if (known(s.indicated_airspeed_kt)) {
        derived_.airspeed_kt = s.indicated_airspeed_kt;
        if (have_altitude)
            derived_.true_airspeed_ms = true_from_indicated(s.indicated_airspeed_kt, altitude_m) * kMsPerKnot;
    } else if (known(s.true_airspeed_kt)) {
        derived_.airspeed_kt =
            have_altitude ? indicated_from_true(s.true_airspeed_kt, altitude_m) : s.true_airspeed_kt;
        derived_.true_airspeed_ms = s.true_airspeed_kt * kMsPerKnot;
    } else if (!derived_.flying) {
        derived_.airspeed_kt = 0;
    } else if (known(s.ground_speed_ms) && known(s.track_deg)) {
        const double t = s.track_deg * kPi / 180;
        derived_.true_airspeed_ms = air_speed_ms(s.ground_speed_ms * std::sin(t), s.ground_speed_ms * std::cos(t));
        derived_.airspeed_kt = derived_.true_airspeed_ms / kMsPerKnot;
    } else {
        derived_.airspeed_kt = 0;
    }
}

void StateMapper::apply(const AircraftState &s, double t_s, HostVariables &vars)
{
    if (!started_)
        set_variable(vars, sim::lamp, 1);
    derive(s, t_s);
    started_ = true;
    if (known(s.panel_switch) && s.panel_switch != last_panel_switch_)
        set_variable(vars, sim::lamp, s.panel_switch != 0 ? 1.0 : 0.0);
    last_panel_switch_ = s.panel_switch;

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
    if (settings_.on_applied)
        settings_.on_applied(s, derived_, t_s);
}

} // namespace panelhost
