// The bundled demo flight, as the build made it: a valid IGC log that the
// host's own reader reads without a skipped line, flown like a glider, over
// every turn point of the demo task in order, from the home field back to it;
// and the script that flies the navigator along with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flight_log.h"
#include "sources/igc_reader.h"
#include "task_route.h"

namespace {

using panelhost::IgcFix;

const std::string kDemoDir = PANEL_DEMO_DIR;

struct DemoFlightTest : testing::Test {
    static void SetUpTestSuite()
    {
        std::ifstream in(kDemoDir + "/demo.igc", std::ios::binary);
        ASSERT_TRUE(in) << kDemoDir << "/demo.igc";
        panelhost::IgcParser parser(kDemoDir + "/demo.igc", warnings());
        std::string line;
        while (std::getline(in, line))
            parser.line(line);
        flight() = parser.finish();
    }
    static std::ostringstream &warnings()
    {
        static std::ostringstream w;
        return w;
    }
    static panelhost::IgcFlight &flight()
    {
        static panelhost::IgcFlight f;
        return f;
    }
    static double km_between(const IgcFix &a, double lat_deg, double lon_deg)
    {
        return testsupport::great_circle_km(a.latitude_deg * 60, a.longitude_deg * 60, lat_deg * 60, lon_deg * 60);
    }
};

TEST_F(DemoFlightTest, ReadsWithoutASkippedLine)
{
    EXPECT_EQ(warnings().str(), "");
    ASSERT_TRUE(flight().date.has_value());
    EXPECT_GT(flight().fixes.size(), 1800u) << "at least half an hour of fixes";
    for (size_t i = 1; i < flight().fixes.size(); ++i)
        ASSERT_DOUBLE_EQ(flight().fixes[i].time_s - flight().fixes[i - 1].time_s, 1.0) << "fix " << i;
    for (const IgcFix &f : flight().fixes)
        ASSERT_TRUE(f.valid);
}

TEST_F(DemoFlightTest, FliesWithinWhatAGliderDoes)
{
    const auto &fixes = flight().fixes;
    double max_climb = 0, max_sink = 0, max_speed_kmh = 0, max_turn = 0, max_altitude = 0;
    double previous_track = NAN;
    for (size_t i = 1; i < fixes.size(); ++i) {
        const IgcFix &a = fixes[i - 1], &b = fixes[i];
        const double climb = b.gnss_altitude_m - a.gnss_altitude_m;
        max_climb = std::max(max_climb, climb);
        max_sink = std::min(max_sink, climb);
        max_altitude = std::max(max_altitude, b.gnss_altitude_m);
        const double km = km_between(a, b.latitude_deg, b.longitude_deg);
        max_speed_kmh = std::max(max_speed_kmh, km * 3600);
        if (km * 3600 < 40) {
            previous_track = NAN; // on the ground: no track
            continue;
        }
        const double track = testsupport::initial_bearing_deg(a.latitude_deg * 60, a.longitude_deg * 60,
                                                              b.latitude_deg * 60, b.longitude_deg * 60);
        if (!std::isnan(previous_track))
            max_turn = std::max(max_turn, testsupport::angle_between(track, previous_track));
        previous_track = track;
    }
    EXPECT_LE(max_climb, 8.0);      // m/s, pulling up from speed into a thermal
    EXPECT_GE(max_sink, -8.0);      // m/s, air brakes out
    EXPECT_LE(max_speed_kmh, 230.0); // over ground, with the wind
    EXPECT_GE(max_speed_kmh, 120.0);
    // Degrees of track per second: a 40 degree bank turns the heading some 22
    // degrees a second; the track over ground turns faster into the wind.
    EXPECT_LE(max_turn, 35.0);
    EXPECT_GE(max_turn, 12.0) << "it circles in thermals";
    EXPECT_GE(max_altitude, 1800.0) << "it climbs well above the home field";
    EXPECT_GE(max_climb, 2.0);
}

TEST_F(DemoFlightTest, FliesTheTaskFromHomeToHome)
{
    const demoflight::TaskRoute task = demoflight::read_task_route(kDemoDir + "/ROUTICA.dat", 'A');
    const auto &fixes = flight().fixes;
    const auto &home = task.home;
    EXPECT_LT(km_between(fixes.front(), home.latitude_deg, home.longitude_deg), 0.5);
    EXPECT_LT(km_between(fixes.back(), home.latitude_deg, home.longitude_deg), 0.5);
    EXPECT_NEAR(fixes.front().gnss_altitude_m, home.elevation_m, 1.0);
    EXPECT_NEAR(fixes.back().gnss_altitude_m, home.elevation_m, 1.0);
    // Each turn point in order, passed within the navigator's arrival circle.
    size_t from = 0;
    for (const auto &point : task.points) {
        size_t closest = from;
        double best = 1e9;
        for (size_t i = from; i < fixes.size(); ++i) {
            const double km = km_between(fixes[i], point.latitude_deg, point.longitude_deg);
            if (km < best)
                best = km, closest = i;
            if (km < 0.2)
                break;
        }
        EXPECT_LT(best, 0.2) << point.name;
        from = closest;
    }
}

TEST_F(DemoFlightTest, ScriptStartsTheTaskAndFliesTheWholeFlight)
{
    std::ifstream in(kDemoDir + "/demo.script");
    std::string line;
    double flown = 0;
    std::vector<std::string> presses;
    while (std::getline(in, line)) {
        if (line.starts_with("fly "))
            flown += std::stod(line.substr(4));
        else if (line.starts_with("press "))
            presses.push_back(line.substr(6));
    }
    const double length = flight().fixes.back().time_s - flight().fixes.front().time_s;
    EXPECT_NEAR(flown, length, 0.5);
    ASSERT_FALSE(presses.empty());
    EXPECT_EQ(presses.front(), "routica_nav ON");
    // GO to choose, declare and start the task, then once at each of the
    // three turn points before the finish.
    EXPECT_EQ(std::count(presses.begin(), presses.end(), "routica_nav GO"), 4 + 3);
}

TEST(DemoRouteTest, BadTaskFilesSayWhere)
{
    const std::string dir = testing::TempDir();
    struct Bad {
        const char *text;
        const char *message;
    } cases[] = {
        {"001,50:00.000N,010:00.000E,100M,HT,Home,\nAA0,001,0\nAA1,009,5\n", ":3: no point has the code '009'"},
        {"001,50:00.000N,010:00.000E,100M,HT,Home,\nAA0,001,0\nAA2,001,5\n", ":3: task A has no turn point 1"},
        {"001,50:00.000N,010:00.000E,100M,T,Home,\nAA0,001,0\nAA1,001,5\n", "no point is marked H"},
        {"001,50:00.000N,010:00.000E,100M,HT,Home,\nAA0,001,0\n", "needs at least two turn points"},
    };
    for (const Bad &c : cases) {
        const std::string path = dir + "/bad_task.dat";
        std::ofstream(path) << c.text;
        try {
            demoflight::read_task_route(path, 'A');
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const demoflight::RouteError &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_TRUE(std::string(e.what()).starts_with(path)) << e.what();
        }
    }
}

} // namespace
