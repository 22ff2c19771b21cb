// A real flight replayed through the real host: the fixes of
// apf-bug554.igc as host variables 71 and 72 on the panel clock, with the
// real turn point file euregio9.dat as "ROUTICA.dat". The unit aims at the
// turn point that the flight passes closest to; its distances and bearings
// must agree with the great-circle figures from each fix, and its title must
// turn to "Close To" and "Arrival!" as the glider passes the point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flight_log.h"
#include "nav_script.h"
#include "run_panelhost.h"

namespace {

namespace fs = std::filesystem;

using testsupport::angle_between;
using testsupport::great_circle_km;
using testsupport::initial_bearing_deg;
using Fix = testsupport::IgcFix;
using testsupport::TurnPoint;
using testsupport::read_turn_points;

std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FlightReplay, DistancesBearingsAndArrivalAtThePointTheFlightPasses)
{
    const fs::path data = NAVIGATOR_TEST_DATA_DIR;
    if (!fs::exists(data / "apf-bug554.igc") || !fs::exists(data / "euregio9.dat"))
        GTEST_SKIP() << "real flight data not found in " << data;
    const std::string dat = read_file(data / "euregio9.dat");
    std::vector<Fix> fixes = testsupport::read_igc_fixes((data / "apf-bug554.igc").string());
    std::erase_if(fixes, [](const Fix &f) { return !f.valid; });
    const std::vector<TurnPoint> points = read_turn_points(dat);
    ASSERT_GT(fixes.size(), 4000u);
    ASSERT_GT(points.size(), 50u);

    // The turn point the flight passes closest to.
    const TurnPoint *goal = nullptr;
    double closest_km = 1e9;
    for (const TurnPoint &p : points)
        for (const Fix &f : fixes) {
            const double d = great_circle_km(f.latitude_min, f.longitude_min, p.latitude_min, p.longitude_min);
            if (d < closest_km)
                closest_km = d, goal = &p;
        }
    ASSERT_LT(closest_km, 0.4) << "the flight passes no point close enough for an arrival";

    // Its position on the alphabetical turn point page.
    std::vector<std::string> names;
    for (const TurnPoint &p : points)
        names.push_back(p.name);
    std::sort(names.begin(), names.end());
    const int position = static_cast<int>(std::find(names.begin(), names.end(), goal->name) - names.begin());

    // Switch on at the first fix, pick the point on page 23, then, from 2 s
    // later on, one frame and one show per fix at the fix's time.
    constexpr uint64_t kPowerOnMs = 3000;
    constexpr uint64_t kStartMs = kPowerOnMs + 2000;
    NavScript s;
    s.raw("clock " + std::to_string(kPowerOnMs)).var(335, 2).position(fixes[0].latitude_min, fixes[0].longitude_min);
    s.on().raw("frame").right(3).down(position).go().raw("frame");
    for (size_t i = 0; i < fixes.size(); ++i) {
        const uint64_t ms = kStartMs + static_cast<uint64_t>(fixes[i].seconds_of_day - fixes[0].seconds_of_day) * 1000;
        s.raw("clock " + std::to_string(ms)).position(fixes[i].latitude_min, fixes[i].longitude_min);
        s.raw("frame").raw("echo @look " + std::to_string(i)).raw("show routica_nav");
    }
    testsupport::TempFolder folder;
    folder.write("ROUTICA.dat", dat);
    const testsupport::HostRun run = testsupport::run_panelhost(s.text(), folder);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto shown = screens(run);
    ASSERT_EQ(shown.size(), fixes.size());

    // The figures on the screen belong to the fix of the last recompute,
    // which comes every 2 whole seconds of the panel clock.
    uint64_t recomputed_ms = kPowerOnMs;
    size_t recomputed_fix = 0;
    int close_to = 0, arrival = 0, passages = 0;
    std::string previous_title;
    for (size_t i = 0; i < fixes.size(); ++i) {
        const uint64_t ms = kStartMs + static_cast<uint64_t>(fixes[i].seconds_of_day - fixes[0].seconds_of_day) * 1000;
        if (ms - recomputed_ms >= 2000)
            recomputed_ms = ms, recomputed_fix = i;
        const Fix &f = fixes[recomputed_fix];
        const double true_km = great_circle_km(f.latitude_min, f.longitude_min, goal->latitude_min, goal->longitude_min);
        const double true_bearing = initial_bearing_deg(f.latitude_min, f.longitude_min, goal->latitude_min,
                                                        goal->longitude_min);
        const NavScreen &screen = shown.at(std::to_string(i));
        SCOPED_TRACE("fix " + std::to_string(i) + ": " + screen.line() + ", great circle " +
                     std::to_string(true_km) + " km at " + std::to_string(true_bearing));
        ASSERT_EQ(screen.second, goal->name);
        ASSERT_EQ(screen.distance_point, ".");
        const double shown_km = std::stod(screen.distance_whole + "." + screen.distance_tenths);
        // Flat-earth legs with the unit's kilometres per degree, shown to 0.1 km.
        EXPECT_NEAR(shown_km, true_km, 0.06 + 0.003 * true_km);
        if (true_km > 2.0) {
            EXPECT_LE(angle_between(std::stod(screen.bearing), true_bearing), 1.5);
        }
        if (screen.title == "Close To") {
            ++close_to;
            EXPECT_GT(true_km, 0.45);
            EXPECT_LT(true_km, 2.05);
        } else if (screen.title == "Arrival!") {
            ++arrival;
            EXPECT_LT(true_km, 0.55);
            if (previous_title == "Close To")
                ++passages;
        } else {
            EXPECT_EQ(screen.title, "Navigate to");
            EXPECT_GT(true_km, 1.95);
        }
        previous_title = screen.title;
    }
    EXPECT_GT(close_to, 0);
    EXPECT_GT(arrival, 0);
    EXPECT_GT(passages, 0);
    // The first passage started the stopwatch, a second one at the same
    // point would have stopped it for good.
    const std::string max = folder.read("ROUTICA.MAX");
    EXPECT_TRUE(max.ends_with(passages == 1 ? "stopwatch aan" : "stopwatch uit")) << passages << " passages";
}

} // namespace
