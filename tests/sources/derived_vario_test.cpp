// The vario and airspeed the mapper derives from GNSS alone, measured
// against the truth: the demo pilot's flight knows the glider's true
// airspeed and total energy; its log carries positions and altitudes only,
// as a recorder without a pitot writes them. The replay of that log through
// the mapper must show the air's total-energy climb, not the pull-ups and
// the GNSS noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "demo_pilot.h"
#include "glider_polar.h"
#include "host_variables.h"
#include "igc_reader.h"
#include "igc_replay.h"
#include "igc_writer.h"
#include "state_mapper.h"
#include "task_route.h"

namespace {

using namespace panelhost;

constexpr double kGravity = 9.81; // the demo pilot's
constexpr double kFrameS = 1.0 / 18; // the replay's default frame rate
constexpr int kWindowS = 10;

struct DemoTruth {
    demoflight::DemoFlight flight;
    std::string igc;
};

const DemoTruth &demo()
{
    static const DemoTruth truth = [] {
        DemoTruth t;
        const demoflight::TaskRoute route = demoflight::read_task_route(EXAMPLES_DIR "/demo/ROUTICA.dat", 'A');
        t.flight = demoflight::fly_task(route, demoflight::GliderPolar::standard_class(), demoflight::DemoWeather{});
        std::ostringstream out;
        demoflight::write_igc(out, demoflight::IgcHeader{}, t.flight);
        t.igc = out.str();
        return t;
    }();
    return truth;
}

// The derived vario at each frame of the replay, by flight second: the
// mean of the frames in the second before it.
std::vector<double> replayed_vario_by_second(const IgcFlight &flight)
{
    IgcReplay replay(flight);
    StateMapper mapper;
    HostVariables vars;
    std::vector<double> sum(static_cast<size_t>(replay.duration_s()) + 2, 0.0), count(sum.size(), 0.0);
    for (double t = 0; t <= replay.duration_s(); t += kFrameS) {
        const auto state = replay.state_at(t);
        if (!state)
            continue;
        mapper.apply(*state, t, vars);
        const size_t second = static_cast<size_t>(std::ceil(t));
        sum[second] += mapper.derived().vario_ms;
        count[second] += 1;
    }
    for (size_t k = 0; k < sum.size(); ++k)
        sum[k] = count[k] > 0 ? sum[k] / count[k] : 0;
    return sum;
}

struct WindowErrors {
    double mean = 0, worst = 0;
    int worst_second = 0;
    int windows = 0;
    int false_sinks = 0; // seconds reading below -1 m/s where the true TE climbs
};

// Every 10-s window wholly in the air (in free flight: from the release
// to the landing when `free_flight`; on tow the tug's work is in the truth
// and no wind is known yet to take the airspeed from): the derived vario's
// mean against the true total-energy climb's.
WindowErrors compare(const std::vector<double> &derived, bool free_flight)
{
    const auto &samples = demo().flight.samples;
    double release_s = 0, landed_s = 1e9;
    for (const auto &event : demo().flight.events) {
        if (event.kind == demoflight::FlightEvent::Release)
            release_s = event.t_s;
        if (event.kind == demoflight::FlightEvent::Landed)
            landed_s = event.t_s;
    }
    std::vector<double> truth(samples.size(), 0.0);
    std::vector<bool> air(samples.size(), false);
    for (size_t k = 1; k < samples.size(); ++k) {
        const auto &a = samples[k - 1], &b = samples[k];
        truth[k] = (b.altitude_m - a.altitude_m) +
                   (b.airspeed_ms * b.airspeed_ms - a.airspeed_ms * a.airspeed_ms) / (2 * kGravity);
        air[k] = !a.on_ground && !b.on_ground &&
                 (!free_flight || (a.t_s >= release_s && b.t_s <= landed_s));
    }
    WindowErrors e;
    double total = 0;
    for (size_t start = 1; start + kWindowS <= samples.size() && start + kWindowS <= derived.size(); ++start) {
        bool all_air = true;
        double truth_sum = 0, derived_sum = 0;
        for (size_t k = start; k < start + kWindowS; ++k) {
            all_air = all_air && air[k];
            truth_sum += truth[k];
            derived_sum += derived[k];
        }
        if (!all_air)
            continue;
        const double error = std::fabs(derived_sum - truth_sum) / kWindowS;
        total += error;
        ++e.windows;
        if (error > e.worst) {
            e.worst = error;
            e.worst_second = static_cast<int>(start);
        }
    }
    e.mean = e.windows > 0 ? total / e.windows : 0;
    for (size_t k = 1; k < samples.size() && k < derived.size(); ++k)
        e.false_sinks += air[k] && truth[k] > 0 && derived[k] < -1.0;
    return e;
}

TEST(DerivedVario, DemoWithoutAirspeedFollowsTheTrueTotalEnergy)
{
    std::ostringstream warnings;
    const IgcFlight flight = parse_igc(demo().igc, "demo.igc", warnings);
    ASSERT_TRUE(std::isnan(flight.fixes[100].tas_kmh)) << "the demo's log carries no airspeed";
    const std::vector<double> derived = replayed_vario_by_second(flight);
    const WindowErrors airborne = compare(derived, false), e = compare(derived, true);
    std::printf("derived TE vario against the truth over %d 10-s windows of free flight: mean %.3f m/s, worst %.3f m/s "
                "at %d s; %d seconds below -1 m/s in a true climb (with the tow: mean %.3f, worst %.3f m/s)\n",
                e.windows, e.mean, e.worst, e.worst_second, e.false_sinks, airborne.mean, airborne.worst);
    ASSERT_GT(e.windows, 1000);
    EXPECT_LE(e.worst, 0.5);
    EXPECT_EQ(e.false_sinks, 0);
}

// A B record at flight second t (from 12:00:00) with the fix accuracy as
// an FXA extension of three digits.
std::string b_record(int t, double lat, double lon, double alt, int accuracy_m)
{
    const int utc = 12 * 3600 + t;
    const long lat_thousandths = std::lround(lat * 60000), lon_thousandths = std::lround(lon * 60000);
    char line[80];
    std::snprintf(line, sizeof line, "B%02d%02d%02d%02ld%05ldN%03ld%05ldEA%05ld%05ld%03d\n", utc / 3600, utc / 60 % 60,
                  utc % 60, lat_thousandths / 60000, lat_thousandths % 60000, lon_thousandths / 60000,
                  lon_thousandths % 60000, std::lround(alt), std::lround(alt), accuracy_m);
    return line;
}

// A glider's path in still air, a second at a time: position (metres east
// and north), height, airspeed (= ground speed) and heading.
struct PathPoint {
    double east, north, height, speed, heading_rad;
};

constexpr double kLat0 = 47.5, kLon0 = 8.5;

std::string igc_of(const std::vector<PathPoint> &path, int every_s, int accuracy_m, double noise_m,
                   int repeat_every)
{
    std::string text = "HFDTE010726\nI013638FXA\n";
    uint32_t seed = 12345;
    auto noise = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (static_cast<double>(seed >> 8) / 16777216.0 * 2 - 1) * noise_m;
    };
    double lat = kLat0, lon = kLon0, alt = 0;
    for (size_t k = 0; k < path.size(); k += static_cast<size_t>(every_s)) {
        const PathPoint &p = path[k];
        const int index = static_cast<int>(k) / every_s;
        if (repeat_every == 0 || index % repeat_every != repeat_every - 1) {
            lat = kLat0 + (p.north + noise()) / 111120.0;
            lon = kLon0 + (p.east + noise()) / (111120.0 * std::cos(kLat0 * M_PI / 180));
            alt = p.height + noise() / 2;
        }
        text += b_record(static_cast<int>(k), lat, lon, alt, accuracy_m);
    }
    return text;
}

// Straight at 28 m/s, a gentle turn, a push to 40 m/s and a pull back, in
// 6 minutes.
std::vector<PathPoint> cross_country_path()
{
    std::vector<PathPoint> path;
    PathPoint p{0, 0, 1500, 28, 0};
    for (int t = 0; t < 360; ++t) {
        path.push_back(p);
        const double turn = t >= 120 && t < 150 ? 3.0 * M_PI / 180 : 0;          // 90 degrees in 30 s
        const double accel = t >= 200 && t < 224 ? 0.5 : t >= 260 && t < 284 ? -0.5 : 0;
        p.heading_rad += turn;
        p.height += -1.0 - (p.speed + accel / 2) * accel / 9.81;
        p.speed += accel;
        p.east += (p.speed - accel / 2) * std::sin(p.heading_rad);
        p.north += (p.speed - accel / 2) * std::cos(p.heading_rad);
    }
    return path;
}

// 4-s fixes, 100 m accuracy declared, GNSS noise and every third position
// repeated: the airspeed between fixes moves as the glider's speed does.
TEST(DerivedAirspeed, SparseNoisyFixesGiveNoJumps)
{
    const std::vector<PathPoint> path = cross_country_path();
    std::ostringstream warnings;
    const IgcFlight flight = parse_igc(igc_of(path, 4, 100, 25, 3), "sparse.igc", warnings);
    ASSERT_EQ(flight.fixes[5].accuracy_m, 100);
    IgcReplay replay(flight);
    StateMapper mapper;
    HostVariables vars;
    std::vector<double> airspeed_at_fix;
    size_t next_fix = 0;
    for (double t = 0; t <= replay.duration_s() + 1e-9; t += kFrameS) {
        mapper.apply(*replay.state_at(t), t, vars);
        if (t + 1e-9 >= flight.fixes[next_fix].time_s - flight.fixes[0].time_s && next_fix < flight.fixes.size()) {
            airspeed_at_fix.push_back(mapper.derived().airspeed_kt * 1.852);
            ++next_fix;
        }
    }
    double worst = 0;
    int compared = 0;
    for (size_t k = 1; k < airspeed_at_fix.size(); ++k) {
        const double true_change = std::fabs(path[4 * k].speed - path[4 * (k - 1)].speed) * 3.6;
        if (true_change >= 30)
            continue;
        ++compared;
        worst = std::max(worst, std::fabs(airspeed_at_fix[k] - airspeed_at_fix[k - 1]));
    }
    std::printf("4-s fixes, 100 m: largest airspeed step between fixes %.1f km/h over %d steps\n", worst, compared);
    EXPECT_GT(compared, 80);
    EXPECT_LE(worst, 30);
}

// A pull-up into a thermal, with one-second fixes: 55 m/s to 27 m/s in
// 6 s, the speed traded for height, the air rising 1 m/s. The total energy
// climbs all through the pull; the needle must not dip into a false sink.
TEST(DerivedVario, SharpPullUpShowsNoFalseSink)
{
    std::vector<PathPoint> path;
    PathPoint p{0, 0, 1200, 55, 0};
    std::vector<double> true_te;
    for (int t = 0; t < 120; ++t) {
        path.push_back(p);
        const bool pulling = t >= 60 && t < 66;
        const double new_speed = pulling ? p.speed - 28.0 / 6 : p.speed;
        const double air = t >= 60 ? 1.0 : -2.6;
        true_te.push_back(air);
        p.height += air + (p.speed * p.speed - new_speed * new_speed) / (2 * 9.81);
        p.north += (p.speed + new_speed) / 2;
        p.speed = new_speed;
    }
    std::ostringstream warnings;
    const IgcFlight flight = parse_igc(igc_of(path, 1, 3, 1.0, 0), "pull.igc", warnings);
    IgcReplay replay(flight);
    MapperSettings calm;
    calm.wind = FixedWind{0, 0};
    StateMapper mapper(calm);
    HostVariables vars;
    double lowest_in_climb = 100, cruise = 0;
    int cruise_frames = 0;
    for (double t = 0; t <= replay.duration_s(); t += kFrameS) {
        mapper.apply(*replay.state_at(t), t, vars);
        const double vario = mapper.derived().vario_ms;
        if (t >= 30 && t < 55)
            cruise += vario, ++cruise_frames;
        if (t >= 61 && t < 100)
            lowest_in_climb = std::min(lowest_in_climb, vario);
    }
    cruise /= cruise_frames;
    std::printf("pull-up: cruise %.2f m/s, lowest in the climb %.2f m/s\n", cruise, lowest_in_climb);
    EXPECT_NEAR(cruise, -2.6, 0.3);
    EXPECT_GT(lowest_in_climb, -1.0);
}

} // namespace
