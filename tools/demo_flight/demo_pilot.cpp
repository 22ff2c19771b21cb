#include "demo_pilot.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace demoflight {

namespace {

constexpr double kGravity = 9.81;
constexpr double kEarthRadius = 6371000.0;
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
constexpr double kStep = 0.1;               // integration step, seconds
constexpr double kRollRate = 15 * kDeg;     // bank change per second
constexpr double kSpeedChange = 1.0;        // airspeed change per second, m/s
constexpr double kGroundWait = 45;          // seconds on the ground before the tow
constexpr double kReleaseHeight = 750;      // above the field
constexpr double kCircuitHeight = 250;      // above the field, where the circuit begins
constexpr double kThermalBank = 40 * kDeg;
constexpr double kMacCready = 2.0;          // the climb the pilot expects, m/s
constexpr double kFinalGlideRatio = 30;     // the glide the final-glide check allows for

struct Vec {
    double x = 0, y = 0; // metres east, north of the home field
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
double length(Vec a) { return std::hypot(a.x, a.y); }
// A unit vector along a direction measured clockwise from north.
Vec along(double direction_rad) { return {std::sin(direction_rad), std::cos(direction_rad)}; }
double direction_of(Vec a) { return std::atan2(a.x, a.y); }

double wrap_pi(double a)
{
    while (a > kPi)
        a -= 2 * kPi;
    while (a < -kPi)
        a += 2 * kPi;
    return a;
}

double approach(double value, double goal, double max_change)
{
    return value + std::clamp(goal - value, -max_change, max_change);
}

// Uniform numbers from a fixed-seed generator, mapped by hand so that every
// standard library gives the same flight.
class Dice {
public:
    explicit Dice(uint32_t seed) : engine_(seed) {}
    double between(double lo, double hi) { return lo + (hi - lo) * (engine_() / 4294967296.0); }

private:
    std::mt19937 engine_;
};

// A thermal whose core drifts with the wind from where it stood at `born_s`.
struct Thermal {
    Vec anchor;
    double born_s = 0;
    double strength_ms = 0; // lift at the core
    double radius_m = 0;    // where the lift has fallen to 1/e
};

class Pilot {
public:
    Pilot(const TaskRoute &route, const GliderPolar &polar, const DemoWeather &weather)
        : route_(route), polar_(polar), weather_(weather), dice_(weather.seed)
    {
        wind_ = -weather.wind_speed_ms * along(weather.wind_from_deg * kDeg);
        runway_heading_ = weather.wind_from_deg * kDeg;
        heading_ = runway_heading_;
        altitude_ = route.home.elevation_m;
        for (const RoutePoint &p : route.points)
            turn_points_.push_back(to_plane(p.latitude_deg, p.longitude_deg));
        next_gap_m_ = dice_.between(3000, 5000);
    }

    DemoFlight fly()
    {
        DemoFlight out;
        double t = 0;
        int next_sample = 0;
        double last_altitude = altitude_, last_heading = heading_;
        while (phase_ != Phase::Done && t < 6 * 3600) {
            step(t, out.events);
            t += kStep;
            if (t + 1e-9 >= next_sample) {
                FlightSample s;
                s.t_s = next_sample;
                const double lat0 = route_.home.latitude_deg * kDeg;
                s.latitude_deg = route_.home.latitude_deg + position_.y / kEarthRadius / kDeg;
                s.longitude_deg = route_.home.longitude_deg + position_.x / (kEarthRadius * std::cos(lat0)) / kDeg;
                s.altitude_m = altitude_;
                s.airspeed_ms = on_ground_ ? speed_ : airspeed_;
                s.vertical_speed_ms = next_sample == 0 ? 0 : altitude_ - last_altitude;
                s.turn_rate_degps = next_sample == 0 ? 0 : wrap_pi(heading_ - last_heading) / kDeg;
                s.heading_deg = std::fmod(heading_ / kDeg + 360, 360);
                s.on_ground = on_ground_;
                out.samples.push_back(s);
                last_altitude = altitude_;
                last_heading = heading_;
                ++next_sample;
            }
        }
        return out;
    }

private:
    enum class Phase { Waiting, TakeOffRoll, Tow, Cruise, Circling, SpiralDown, Downwind, Final, Rollout, Parked, Done };

    Vec to_plane(double lat_deg, double lon_deg) const
    {
        const double lat0 = route_.home.latitude_deg * kDeg;
        return {(lon_deg - route_.home.longitude_deg) * kDeg * kEarthRadius * std::cos(lat0),
                (lat_deg - route_.home.latitude_deg) * kDeg * kEarthRadius};
    }

    double lift_at(Vec p, double t) const
    {
        // A gentle sinking air mass that varies over the country, and the
        // thermal's bell of lift, weakening in the last 200 m below the cloud base.
        double lift = -0.35 + 0.25 * std::sin(p.x / 900) * std::cos(p.y / 1300);
        if (thermal_active_) {
            const double r = length(p - thermal_core(t));
            const double taper = std::clamp((weather_.cloud_base_m - altitude_) / 200, 0.0, 1.0);
            lift += thermal_.strength_ms * std::exp(-(r * r) / (thermal_.radius_m * thermal_.radius_m)) * taper;
        }
        return lift;
    }

    Vec thermal_core(double t) const { return thermal_.anchor + (t - thermal_.born_s) * wind_; }

    // The bank that turns the glider onto the heading whose track, with the
    // wind, leads to `to`.
    double bank_towards(Vec to, double max_bank) const
    {
        const double track = direction_of(to - position_);
        const double crosswind = wind_.x * std::cos(track) - wind_.y * std::sin(track);
        const double heading = track - std::asin(std::clamp(crosswind / airspeed_, -0.9, 0.9));
        return std::clamp(1.2 * wrap_pi(heading - heading_), -max_bank, max_bank);
    }

    void event(std::vector<FlightEvent> &events, FlightEvent::Kind kind, double t, int turn_point = -1)
    {
        events.push_back({kind, t, turn_point,
                          turn_point >= 0 ? route_.points[static_cast<size_t>(turn_point)].name : std::string()});
    }

    void step(double t, std::vector<FlightEvent> &events)
    {
        double goal_speed = airspeed_, goal_bank = 0, extra_sink = 0, tow_climb = 0;
        const Vec home{0, 0};
        const double field = route_.home.elevation_m;
        const Vec downwind = along(runway_heading_ + kPi);
        switch (phase_) {
        case Phase::Waiting:
            if (t >= kGroundWait)
                phase_ = Phase::TakeOffRoll;
            break;
        case Phase::TakeOffRoll:
            speed_ = std::min(speed_ + 1.5 * kStep, 27.0);
            if (speed_ >= 25) {
                on_ground_ = false;
                airspeed_ = speed_;
                phase_ = Phase::Tow;
                event(events, FlightEvent::TakeOff, t);
            }
            break;
        case Phase::Tow: {
            // Behind the tug: out into the wind, back to the field, then
            // gentle circles over it up to the release height.
            goal_speed = 31;
            tow_climb = 2.6;
            const Vec upwind = 2500 * along(runway_heading_);
            if (tow_leg_ == 0 && length(upwind - position_) < 300)
                tow_leg_ = 1;
            if (tow_leg_ == 1 && length(position_) < 400)
                tow_leg_ = 2;
            goal_bank = tow_leg_ == 0 ? bank_towards(upwind, 20 * kDeg)
                        : tow_leg_ == 1 ? bank_towards(home, 20 * kDeg) : 20 * kDeg;
            if (altitude_ >= field + kReleaseHeight) {
                phase_ = Phase::Cruise;
                distance_since_thermal_ = 0;
                event(events, FlightEvent::Release, t);
            }
            break;
        }
        case Phase::Cruise:
            cruise(t, events, goal_speed, goal_bank);
            break;
        case Phase::Circling: {
            goal_speed = 1.1 * polar_.min_sink_speed();
            goal_bank = kThermalBank * circle_sense_;
            // Centring: straighten out for a moment when heading for the core.
            const Vec to_core = thermal_core(t) - position_;
            if (length(to_core) > 35 && std::abs(wrap_pi(direction_of(to_core) - heading_)) < 30 * kDeg)
                goal_bank = 25 * kDeg * circle_sense_;
            // Leave near the cloud base, or when the climb has faded.
            climb_average_ += (climb_rate_ - climb_average_) * kStep / 20;
            const bool faded = t - circling_since_ > 60 && climb_average_ < 0.7;
            if (altitude_ >= weather_.cloud_base_m - 120 || faded) {
                thermal_active_ = false;
                distance_since_thermal_ = 0;
                next_gap_m_ = dice_.between(4000, 7000);
                phase_ = Phase::Cruise;
            }
            break;
        }
        case Phase::SpiralDown:
            // Over the field with the air brakes out, down to circuit height.
            goal_speed = 27;
            extra_sink = 2.5;
            goal_bank = length(position_) > 250 ? bank_towards(home, 35 * kDeg) : -35 * kDeg;
            if (altitude_ <= field + kCircuitHeight)
                phase_ = Phase::Downwind;
            break;
        case Phase::Downwind: {
            goal_speed = 27;
            const Vec left_of_runway = 350 * along(runway_heading_ - kPi / 2);
            const Vec turn_point = 1800 * downwind + left_of_runway;
            goal_bank = bank_towards(turn_point, 30 * kDeg);
            if (length(turn_point - position_) < 150)
                phase_ = Phase::Final;
            break;
        }
        case Phase::Final: {
            // Towards the touchdown point with the brakes set for the slope.
            goal_speed = 26;
            const Vec touchdown = 200 * downwind;
            const double distance = length(touchdown - position_);
            goal_bank = bank_towards(touchdown, 30 * kDeg);
            const double ground_speed = std::max(5.0, airspeed_ - weather_.wind_speed_ms);
            const double wanted_sink = (altitude_ - field) / std::max(1.0, distance / ground_speed);
            extra_sink = std::clamp(wanted_sink - polar_.sink(airspeed_), 0.0, 4.0);
            if (altitude_ <= field + 0.5 || distance < 25) {
                on_ground_ = true;
                altitude_ = field;
                speed_ = airspeed_ - weather_.wind_speed_ms;
                bank_ = 0;
                phase_ = Phase::Rollout;
                event(events, FlightEvent::Landed, t);
            }
            break;
        }
        case Phase::Rollout:
            speed_ = std::max(0.0, speed_ - 1.2 * kStep);
            if (speed_ == 0) {
                phase_ = Phase::Parked;
                parked_since_ = t;
                event(events, FlightEvent::Stopped, t);
            }
            break;
        case Phase::Parked:
            if (t - parked_since_ >= 20)
                phase_ = Phase::Done;
            break;
        case Phase::Done:
            break;
        }
        if (on_ground_) {
            position_ = position_ + (speed_ * kStep) * along(heading_);
            altitude_ = field;
            return;
        }
        integrate(t, goal_speed, goal_bank, extra_sink, tow_climb);
    }

    void cruise(double t, std::vector<FlightEvent> &events, double &goal_speed, double &goal_bank)
    {
        const Vec target = turn_points_[leg_];
        const double distance = length(target - position_);
        const bool last_leg = leg_ + 1 == turn_points_.size();
        if (distance < 100) {
            event(events, FlightEvent::TurnPointReached, t, static_cast<int>(leg_));
            if (last_leg) {
                phase_ = Phase::SpiralDown;
                return;
            }
            ++leg_;
            return;
        }
        const double above_field = altitude_ - route_.home.elevation_m;
        if (last_leg && above_field >= distance / kFinalGlideRatio + 250)
            final_glide_ = true;
        goal_speed = std::min(polar_.speed_to_fly(final_glide_ ? 0.8 : kMacCready), 190 / 3.6);
        goal_bank = bank_towards(target, 40 * kDeg);

        // Thermals come along every few kilometres; the pilot takes one once
        // below the upper band, and the next one the air offers when low.
        if (!thermal_active_ && !final_glide_ && distance > 1500 &&
            ((altitude_ < weather_.cloud_base_m - 550 && distance_since_thermal_ >= next_gap_m_) ||
             altitude_ < route_.home.elevation_m + 500)) {
            const double track = direction_of(ground_velocity());
            thermal_ = {position_ + dice_.between(300, 450) * along(track) +
                            dice_.between(-50, 50) * along(track + kPi / 2),
                        t, dice_.between(3.2, 4.5), dice_.between(170, 220)};
            thermal_active_ = true;
            last_lift_ = lift_at(position_, t);
        }
        if (thermal_active_ && length(thermal_core(t) - position_) > 700) {
            // Missed it (a turn at a turn point took the glider elsewhere).
            thermal_active_ = false;
            distance_since_thermal_ = next_gap_m_;
        }
        if (thermal_active_) {
            // Turn in where the lift stops increasing, towards the core.
            const double lift = lift_at(position_, t);
            if (lift >= 0.6 * thermal_.strength_ms && lift < last_lift_) {
                const Vec to_core = thermal_core(t) - position_;
                circle_sense_ = wrap_pi(direction_of(to_core) - heading_) >= 0 ? 1 : -1;
                circling_since_ = t;
                climb_average_ = thermal_.strength_ms / 2;
                phase_ = Phase::Circling;
            }
            last_lift_ = lift;
        }
    }

    Vec ground_velocity() const { return airspeed_ * along(heading_) + wind_; }

    void integrate(double t, double goal_speed, double goal_bank, double extra_sink, double tow_climb)
    {
        bank_ = approach(bank_, goal_bank, kRollRate * kStep);
        const double new_speed = approach(airspeed_, goal_speed, kSpeedChange * kStep);
        // Speed is paid for with height, and given back.
        const double exchanged = (airspeed_ * airspeed_ - new_speed * new_speed) / (2 * kGravity);
        airspeed_ = new_speed;
        heading_ = wrap_pi(heading_ + kGravity * std::tan(bank_) / airspeed_ * kStep);
        const Vec moved = kStep * ground_velocity();
        position_ = position_ + moved;
        if (phase_ == Phase::Cruise)
            distance_since_thermal_ += length(moved);
        const double climb =
            tow_climb > 0 ? tow_climb : lift_at(position_, t) - polar_.sink_in_turn(airspeed_, bank_) - extra_sink;
        climb_rate_ = climb;
        altitude_ += climb * kStep + (tow_climb > 0 ? 0 : exchanged);
    }

    const TaskRoute &route_;
    GliderPolar polar_;
    DemoWeather weather_;
    Dice dice_;
    std::vector<Vec> turn_points_;
    Vec wind_;
    double runway_heading_ = 0;

    Phase phase_ = Phase::Waiting;
    Vec position_;
    double altitude_ = 0;
    double heading_ = 0;
    double airspeed_ = 0; // in the air
    double speed_ = 0;    // on the ground
    double bank_ = 0;
    bool on_ground_ = true;

    int tow_leg_ = 0;
    size_t leg_ = 0;
    bool final_glide_ = false;
    Thermal thermal_;
    bool thermal_active_ = false;
    double last_lift_ = 0;
    double distance_since_thermal_ = 0;
    double next_gap_m_ = 0;
    double circle_sense_ = 1;
    double circling_since_ = 0;
    double climb_rate_ = 0;     // the last step's, without the speed exchange
    double climb_average_ = 0;  // over the last 20 s or so, while circling
    double parked_since_ = 0;
};

} // namespace

DemoFlight fly_task(const TaskRoute &route, const GliderPolar &polar, const DemoWeather &weather)
{
    return Pilot(route, polar, weather).fly();
}

} // namespace demoflight
