// The catalogue of simulation variables and the one mapping from an
// aircraft state to them: conversions, the derived vario, turn rate and
// airspeed, the circling wind, and who owns the lamp.
#include "state_mapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "host_variables.h"
#include "sim_variables.h"
#include "standard_atmosphere.h"

namespace {

using namespace panelhost;

constexpr double kPi = 3.14159265358979323846;
constexpr double kMsPerKt = 1852.0 / 3600.0;

TEST(SimVariables, ConvertToWhatTheGaugesRead)
{
    struct Case {
        const SimVariable &variable;
        double value;
        double host;
    };
    const Case cases[] = {
        {sim::latitude, 52 + 5.2 / 60, 3125.2 * 1852.175925953},
        {sim::latitude, -1, -60 * 1852.175925953},
        {sim::longitude, 6.5, 390 * 13031248921.78},
        {sim::longitude, -(0 + 1.0 / 60), 21599 * 13031248921.78}, // 0°01' W counts from the far side
        {sim::longitude, 360, 0},
        {sim::vertical_speed, 2.5, 640},
        {sim::turn_rate, 3, 360}, // standard rate: the needle on its first mark (18°)
        {sim::turn_rate, -1.5, -180},
        {sim::slip, 1, 128},
        {sim::airspeed, 100, 100},
        {sim::altitude, 1234.5, 1234.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.variable.name) + " " + std::to_string(c.value));
        HostVariables vars;
        set_variable(vars, c.variable, c.value);
        EXPECT_NEAR(vars.get(c.variable.id), c.host, std::fabs(c.host) * 1e-12 + 1e-6);
    }
    // Reading back gives the longitude west negative again.
    HostVariables vars;
    set_variable(vars, sim::longitude, -70.25);
    EXPECT_NEAR(get_variable(vars, sim::longitude), -70.25, 1e-9);
    for (int id : {61, 65, 69, 70, 71, 72, 73, 335, 343, 344, 364})
        EXPECT_NE(find_sim_variable(id), nullptr) << id;
    EXPECT_EQ(find_sim_variable(5), nullptr);
}

TEST(SimVariables, UnitSystemsAsTheNavigatorNumbersThem)
{
    EXPECT_EQ(units_value(kUnitsMetric), 2);   // metres, kilometres
    EXPECT_EQ(units_value(kUnitsNautical), 0); // feet, nautical miles, knots
    EXPECT_EQ(units_value(kUnitsImperial), 1); // feet, kilometres
}

// A state flying at `speed_ms` on `track_deg` at `altitude_m`.
AircraftState flying(double track_deg, double speed_ms = 30, double altitude_m = 1000)
{
    AircraftState s;
    s.latitude_deg = 51;
    s.longitude_deg = 6;
    s.altitude_m = altitude_m;
    s.ground_speed_ms = speed_ms;
    s.track_deg = track_deg;
    return s;
}

class Mapper : public testing::Test {
protected:
    // Applies states from `at(t)` at `fps` for `seconds`, from t0.
    template <typename At>
    void fly(At at, double t0, double seconds, double fps = 18)
    {
        for (int k = 0; k <= static_cast<int>(seconds * fps); ++k) {
            const double t = t0 + k / fps;
            mapper.apply(at(t), t, vars);
        }
    }
    HostVariables vars;
    StateMapper mapper;
};

TEST_F(Mapper, TurnRateWrapsThroughNorth)
{
    for (double rate : {3.0, -3.0}) {
        SCOPED_TRACE(rate);
        mapper.reset();
        // Through north: 350 -> 10 turning right, 10 -> 350 turning left.
        const double start = rate > 0 ? 340 : 20;
        fly([&](double t) { return flying(std::fmod(start + rate * t + 360, 360)); }, 0, 12);
        EXPECT_NEAR(get_variable(vars, sim::turn_rate), rate, 0.05);
        EXPECT_NEAR(vars.get(70), rate * 120, 6);
    }
}

TEST_F(Mapper, VarioIsAFirstOrderLagOfTheClimb)
{
    // Level, then a steady 2 m/s climb from t = 10 s.
    auto at = [](double t) { return flying(90, 30, 1000 + (t > 10 ? 2 * (t - 10) : 0)); };
    fly(at, 0, 10);
    EXPECT_NEAR(get_variable(vars, sim::vertical_speed), 0, 1e-9);
    fly(at, 10 + 1 / 18.0, StateMapper::kVarioLagS - 1 / 18.0);
    // One time constant in: 63 % of the step.
    EXPECT_NEAR(get_variable(vars, sim::vertical_speed), 2 * (1 - std::exp(-1.0)), 0.08);
    fly(at, 10 + StateMapper::kVarioLagS + 1 / 18.0, 10);
    EXPECT_NEAR(vars.get(65), 512, 2);
}

TEST_F(Mapper, MeasuredValuesWinOverDerivedOnes)
{
    AircraftState s = flying(90);
    s.vertical_speed_ms = -1.27;
    s.indicated_airspeed_kt = 80;
    s.turn_rate_degps = 2;
    s.slip = -0.5;
    s.units = kUnitsNautical;
    mapper.apply(s, 0, vars);
    EXPECT_DOUBLE_EQ(vars.get(65), -1.27 * 256);
    EXPECT_DOUBLE_EQ(vars.get(61), 80);
    EXPECT_DOUBLE_EQ(vars.get(70), 240);
    EXPECT_DOUBLE_EQ(vars.get(69), -64);
    EXPECT_DOUBLE_EQ(vars.get(335), 0);
    // --units wins over the source's.
    StateMapper metric({std::nullopt, kUnitsMetric});
    metric.apply(s, 0, vars);
    EXPECT_DOUBLE_EQ(vars.get(335), 2);
}

TEST_F(Mapper, AirspeedIsGroundSpeedCorrectedByTheWind)
{
    struct Case {
        double track_deg, ground_kt, wind_from_deg, wind_kt, airspeed_kt;
    };
    const Case cases[] = {
        {270, 40, 270, 20, 60}, // into the wind
        {90, 80, 270, 20, 60},  // with it
        {0, 60, 90, 0, 60},     // calm
        {0, 30, 90, 40, 50},    // across: 30 north, 40 east of air
    };
    for (const Case &c : cases) {
        StateMapper m({FixedWind{c.wind_from_deg, c.wind_kt}, std::nullopt});
        m.apply(flying(c.track_deg, c.ground_kt * kMsPerKt), 0, vars);
        EXPECT_NEAR(vars.get(61), c.airspeed_kt, 1e-9) << c.track_deg;
        EXPECT_DOUBLE_EQ(vars.get(343), c.wind_kt);
        EXPECT_DOUBLE_EQ(vars.get(344), c.wind_from_deg);
    }
}

// A glider circling at 25 m/s airspeed, 18°/s, in a wind of `wind_kt`
// from `from_deg`: the ground velocity is the air velocity plus the wind.
AircraftState circling(double t, double from_deg, double wind_kt)
{
    const double heading = std::fmod(18 * t, 360) * kPi / 180;
    const double to = (from_deg + 180) * kPi / 180, wind = wind_kt * kMsPerKt;
    const double east = 25 * std::sin(heading) + wind * std::sin(to);
    const double north = 25 * std::cos(heading) + wind * std::cos(to);
    AircraftState s = flying(0);
    s.ground_speed_ms = std::hypot(east, north);
    s.track_deg = std::fmod(std::atan2(east, north) * 180 / kPi + 360, 360);
    return s;
}

TEST_F(Mapper, WindEstimatedFromTheDriftWhileCircling)
{
    struct Case {
        double from_deg, kt;
    };
    for (const Case c : {Case{250, 14}, Case{10, 25}, Case{135, 8}}) {
        SCOPED_TRACE(std::to_string(c.from_deg) + "/" + std::to_string(c.kt));
        mapper.reset();
        // A straight glide first: no estimate, calm.
        fly([&](double) { return flying(45); }, 0, 20);
        EXPECT_FALSE(mapper.derived().wind_estimated);
        EXPECT_EQ(vars.get(343), 0);
        // Three circles.
        fly([&](double t) { return circling(t, c.from_deg, c.kt); }, 20, 60);
        ASSERT_TRUE(mapper.derived().wind_estimated);
        EXPECT_NEAR(vars.get(343), c.kt, 2);
        const double off = std::fabs(std::remainder(vars.get(344) - c.from_deg, 360.0));
        EXPECT_LT(off, 8);
        // Airspeed from ground speed and the estimated wind: the 25 m/s circle.
        EXPECT_NEAR(vars.get(61), 25 / kMsPerKt, 3);
    }
}

TEST_F(Mapper, SWiggleIsNoCircle)
{
    // Turns back and forth never complete 360° one way: no estimate.
    fly([](double t) { return flying(90 + 60 * std::sin(t / 3)); }, 0, 120);
    EXPECT_FALSE(mapper.derived().wind_estimated);
}

TEST_F(Mapper, LampSwitchedOnAtTheStartThenLeftToThePilot)
{
    vars.set(364, 0);
    mapper.apply(flying(0), 0, vars);
    EXPECT_EQ(vars.get(364), 1);
    vars.set(364, 0); // the pilot clicks the flashlight
    fly([](double) { return flying(0); }, 0.1, 5);
    EXPECT_EQ(vars.get(364), 0);
}

// Where the sim sends its switch, the lamp follows it each time it moves
// (and at its first value); a pilot's toggle between moves stands.
TEST_F(Mapper, LampFollowsTheSimsSwitchWhenItMoves)
{
    const struct {
        double sim_switch; // NaN: the packet carries none
        double pilot_sets; // before the state, NaN for no click
        double lamp;       // after the state
    } steps[] = {
        {0, kUnknown, 0},        // first value: off, over the start's on
        {0, 1, 1},               // the pilot's toggle stands while the sim's stays
        {kUnknown, kUnknown, 1}, // a packet without it leaves the lamp
        {1, kUnknown, 1},        // the sim's switch comes back on
        {1, 0, 0},               // toggled on the panel alone
        {0, kUnknown, 0},        // the sim's moves: followed
        {1, kUnknown, 1},
    };
    double t = 0;
    for (const auto &step : steps) {
        if (!std::isnan(step.pilot_sets))
            vars.set(364, step.pilot_sets);
        AircraftState s = flying(0);
        s.panel_switch = step.sim_switch;
        mapper.apply(s, t, vars);
        t += 0.1;
        EXPECT_EQ(vars.get(364), step.lamp) << "at " << t;
    }
}

TEST_F(Mapper, NoTurnRateFromTheTrackWhenStanding)
{
    // Parked: the GNSS track wanders, the needle stays put.
    fly([](double t) { return flying(std::fmod(t * 90, 360), 1.0); }, 0, 10);
    EXPECT_EQ(vars.get(70), 0);
}


TEST(StandardAtmosphere, TrueToIndicatedThroughTheDensity)
{
    struct Case {
        double altitude_m, density_ratio;
    };
    // The ICAO table's densities over 1.225 kg/m3.
    for (const Case c : {Case{0, 1.0}, Case{1000, 0.9075}, Case{3000, 0.7423}, Case{11000, 0.2971},
                         Case{15000, 0.1581}}) {
        SCOPED_TRACE(c.altitude_m);
        EXPECT_NEAR(density_ratio(c.altitude_m), c.density_ratio, 5e-4);
        EXPECT_NEAR(true_from_indicated(indicated_from_true(100, c.altitude_m), c.altitude_m), 100, 1e-9);
    }
}

TEST_F(Mapper, AirspeedDialReadsIndicatedAirspeed)
{
    // 100 kt true at 3000 m is 86 kt on the dial; the pressure altitude
    // decides, not the GNSS one.
    AircraftState s = flying(90, 30, 3300);
    s.pressure_altitude_m = 3000;
    s.true_airspeed_kt = 100;
    mapper.apply(s, 0, vars);
    EXPECT_NEAR(vars.get(61), 100 * std::sqrt(0.7423), 0.05);
    EXPECT_NEAR(mapper.derived().true_airspeed_ms, 100 * kMsPerKt, 1e-9);
    // A measured IAS is shown as it is.
    s.indicated_airspeed_kt = 70;
    mapper.apply(s, 0.1, vars);
    EXPECT_DOUBLE_EQ(vars.get(61), 70);
    EXPECT_NEAR(mapper.derived().true_airspeed_ms, 70 / std::sqrt(0.7423) * kMsPerKt, 0.01);
}

// A pull-up in air rising at 1 m/s: the glider trades 50 m/s for 30 m/s
// in 4 s, zooming up 82 m on top of the air's climb.
constexpr double kAirClimbMs = 1.0;
double pull_up_speed_ms(double t)
{
    if (t < 10)
        return 50;
    if (t > 14)
        return 30;
    return 40 + 10 * std::cos((t - 10) / 4 * kPi);
}
AircraftState pull_up(double t)
{
    const double v = pull_up_speed_ms(t);
    AircraftState s = flying(90, v, 1000 + kAirClimbMs * t + (50 * 50 - v * v) / (2 * 9.80665));
    s.pressure_altitude_m = s.altitude_m;
    return s;
}

TEST_F(Mapper, TotalEnergyVarioShowsTheAirNotThePullUp)
{
    struct Case {
        const char *name;
        bool total_energy;
        bool tas_sent; // else the ground speed in a known (calm) wind
        double least_peak_ms, most_peak_ms;
    };
    const Case cases[] = {
        {"TE from the source's TAS", true, true, 0, 1.5},
        {"TE from the ground speed", true, false, 0, 1.5},
        {"plain vario pegs", false, true, 12, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MapperSettings settings;
        settings.total_energy = c.total_energy;
        if (!c.tas_sent)
            settings.wind = FixedWind{0, 0};
        StateMapper m(settings);
        double peak = 0, end = 0;
        for (double t = 0; t < 25; t += 1 / 18.0) {
            AircraftState s = pull_up(t);
            if (c.tas_sent)
                s.true_airspeed_kt = pull_up_speed_ms(t) / kMsPerKt;
            m.apply(s, t, vars);
            end = get_variable(vars, sim::vertical_speed);
            if (t > 5)
                peak = std::max(peak, std::fabs(end - kAirClimbMs));
        }
        EXPECT_GE(peak, c.least_peak_ms);
        EXPECT_LE(peak, c.most_peak_ms);
        EXPECT_NEAR(end, kAirClimbMs, 0.2);
    }
    // A source's own TE vario is shown as sent, --vario plain or not.
    AircraftState s = pull_up(12);
    s.te_vario_ms = 0.8;
    StateMapper plain(MapperSettings{std::nullopt, std::nullopt, false});
    plain.apply(s, 0, vars);
    EXPECT_NEAR(get_variable(vars, sim::vertical_speed), 0.8, 1e-9);
    EXPECT_TRUE(parse_vario("te"));
    EXPECT_FALSE(parse_vario("plain"));
    EXPECT_THROW(parse_vario("netto"), std::invalid_argument);
}

TEST_F(Mapper, AirspeedZeroOnTheGroundAfterAWhile)
{
    // Circling in a 15 kt wind gives an estimate; then the glider lands
    // and stands still: the wind no longer shows on the airspeed dial.
    fly([&](double t) { return circling(t, 250, 15); }, 0, 60);
    ASSERT_TRUE(mapper.derived().wind_estimated);
    auto standing = [](double) { return flying(0, 0.3); };
    fly(standing, 60.5, 3);
    EXPECT_TRUE(mapper.derived().flying); // a moment's stop is no landing
    EXPECT_GT(vars.get(61), 10);
    fly(standing, 64, FlyingState::kLandedAfterS);
    EXPECT_FALSE(mapper.derived().flying);
    EXPECT_EQ(vars.get(61), 0);
    // A slow thermal moment is not a landing: climbing while the ground
    // speed drops (into a strong wind).
    mapper.reset();
    fly([](double t) { return flying(0, 1.5, 800 + 2 * t); }, 0, 30);
    EXPECT_TRUE(mapper.derived().flying);
    // Rolling again, the derived airspeed comes back after a few seconds.
    mapper.reset();
    fly(standing, 0, 20);
    EXPECT_EQ(vars.get(61), 0);
    fly([](double) { return flying(0, 20); }, 20.1, FlyingState::kFlyingAfterS + 0.5);
    EXPECT_TRUE(mapper.derived().flying);
    EXPECT_NEAR(vars.get(61), 20 / kMsPerKt, 1e-6);
}

} // namespace

namespace {

// A glider as FlightGear or X-Plane send it, ten states a second: gliding
// at 50 kt IAS, sinking 1 m/s (measured), its altitude falling to match.
AircraftState gliding(double t)
{
    AircraftState s = flying(90, 26, 1500 - t);
    s.indicated_airspeed_kt = 50;
    s.vertical_speed_ms = -1;
    s.sim_time_s = t;
    return s;
}

// One absurd sample (or two in a row) in a steady glide: the vario stays a
// number, is back on the glide's sink within a second of the glitch, and
// never swings far on the way.
TEST_F(Mapper, AGlitchDoesNotPoisonTheVario)
{
    struct Glitch {
        const char *what;
        std::function<void(AircraftState &)> apply;
        int samples;
    };
    const Glitch glitches[] = {
        {"altitude 50 km", [](AircraftState &s) { s.altitude_m = 50000; }, 1},
        {"altitude 1e10 m", [](AircraftState &s) { s.altitude_m = 1e10; }, 2},
        {"altitude -1e10 m", [](AircraftState &s) { s.altitude_m = -1e10; }, 1},
        {"IAS 1e300 kt", [](AircraftState &s) { s.indicated_airspeed_kt = 1e300; }, 2},
        {"TAS 1e300 kt", [](AircraftState &s) { s.true_airspeed_kt = 1e300; s.indicated_airspeed_kt = kUnknown; }, 2},
        {"GNSS altitude 50 km, no vario", [](AircraftState &s) { s.altitude_m = 50000; s.vertical_speed_ms = kUnknown; }, 1},
    };
    for (const Glitch &g : glitches) {
        SCOPED_TRACE(g.what);
        mapper.reset();
        const bool measured = !std::string(g.what).ends_with("no vario");
        auto state = [&](double t) {
            AircraftState s = gliding(t);
            if (!measured)
                s.vertical_speed_ms = kUnknown;
            return s;
        };
        fly(state, 0, 30, 10);
        const double steady = get_variable(vars, sim::vertical_speed);
        ASSERT_NEAR(steady, -1, 0.2);
        double worst = 0;
        for (int k = 1; k <= 100; ++k) {
            const double t = 30 + k / 10.0;
            AircraftState s = state(t);
            if (k <= g.samples)
                g.apply(s);
            mapper.apply(s, t, vars);
            const double vario = get_variable(vars, sim::vertical_speed);
            ASSERT_TRUE(std::isfinite(vario)) << "at " << t;
            if (k > g.samples)
                worst = std::max(worst, std::fabs(vario - steady));
            if (k == g.samples + 10) {
                EXPECT_NEAR(vario, steady, 0.3) << "one second after the glitch";
            }
        }
        EXPECT_LT(worst, 1.0) << "the vario swung after the glitch";
        EXPECT_NEAR(get_variable(vars, sim::vertical_speed), steady, 0.05);
    }
}

} // namespace
