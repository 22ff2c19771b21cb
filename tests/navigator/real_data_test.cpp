// The real turn point file of the Euregio Cup region and a real flight
// through it: the file loads as the format reads it, and lists and solves
// agree with the great-circle figures along the flight.
#include "nav_solution.h"
#include "navigator_state.h"
#include "point_lists.h"
#include "flight_log.h"
#include "test_host.h"
#include "waypoint_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testsupport::angle_between;
using testsupport::great_circle_km;
using testsupport::initial_bearing_deg;
using testsupport::read_igc_fixes;
using Fix = testsupport::IgcFix;

// The great-circle course halfway along, the mean of the initial course and
// the course on arrival: what a bearing over the mean latitude compares to.
double mid_course_deg(double lat1_min, double lon1_min, double lat2_min, double lon2_min)
{
    const double initial = initial_bearing_deg(lat1_min, lon1_min, lat2_min, lon2_min);
    const double arrival =
        std::fmod(initial_bearing_deg(lat2_min, lon2_min, lat1_min, lon1_min) + 180, 360);
    double half_turn = arrival - initial;
    if (half_turn > 180)
        half_turn -= 360;
    if (half_turn < -180)
        half_turn += 360;
    return std::fmod(initial + half_turn / 2 + 360, 360);
}

// A "DD:MM:SSN" / "DDD:MM:SSE" text in minutes, read independently.
double seconds_form_minutes(const char *text, int degree_digits)
{
    const double degrees = std::stoi(std::string(text, degree_digits));
    const double minutes = std::stoi(std::string(text + degree_digits + 1, 2));
    const double seconds = std::stoi(std::string(text + degree_digits + 4, 2));
    return degrees * 60 + minutes + seconds / 60;
}

class RealData : public testing::Test {
protected:
    void SetUp() override
    {
        data_ = test_host::real_data_folder();
        if (data_.empty())
            GTEST_SKIP() << "real data folder not found: " << NAVIGATOR_REAL_DATA_DIR;
        test_host::install();
        test_host::reset_navigator();
        test_host::set_value(335, 2);
        // The navigator reads "ROUTICA.dat" by its bare name: point it at the
        // real file without copying it.
        std::filesystem::create_symlink(data_ + "/euregio9.dat", "ROUTICA.dat");
        reset_waypoint_tables();
        load_waypoint_database();
    }

    // Index of the first loaded point named `name` (12 characters).
    static int32_t point_named(const char *name)
    {
        for (int32_t i = 0; i < waypoints.point_count; ++i)
            if (strcmp(waypoints.points[i].name, name) == 0)
                return i;
        return -1;
    }

    test_host::WorkFolder folder;
    std::string data_;
};

TEST_F(RealData, TurnPointFileLoadsAsTheFormatReadsIt)
{
    // Every line ending in a line feed is a record: 28 "**" header lines and
    // 99 points. The end-of-file byte after the last line has no line feed.
    const std::string bytes = test_host::read_file("ROUTICA.dat");
    ASSERT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 127);
    ASSERT_EQ(waypoints.point_count, 127);
    EXPECT_STREQ(waypoints.points[0].code, "** -");
    EXPECT_STREQ(waypoints.points[0].name, "            ");

    const Waypoint &aachen = waypoints.points[28];
    EXPECT_STREQ(aachen.code, "1   ");
    EXPECT_STREQ(aachen.latitude, "50:48:51N   ");
    EXPECT_STREQ(aachen.longitude, "006:11:29E  ");
    EXPECT_STREQ(aachen.elevation, "189M  ");
    EXPECT_STREQ(aachen.attributes, "T        ");
    EXPECT_STREQ(aachen.name, "Aachen      ");
    EXPECT_STREQ(aachen.comment, "PmpsttnGfr=3"); // no carriage return

    // Every point is a turn point (T, S, or the home point's F); the names
    // are sorted bytewise with the fillers, so "Zuelpich" ("Zu" after "ZZ")
    // ends up behind them, the last entry. No code holds an "A": no tasks.
    EXPECT_EQ(waypoints.name_count, 99);
    EXPECT_STREQ(waypoints.name_list[0], "Aachen      ");
    EXPECT_STREQ(waypoints.name_list[1], "Aachenrppltz");
    EXPECT_STREQ(waypoints.name_list[97], "ZL RWY EDKA ");
    EXPECT_STREQ(waypoints.name_list[98], "ZZZZZZZZZZZZ");
    EXPECT_STREQ(waypoints.name_list[254], "ZZZZZZZZZZZZ");
    EXPECT_STREQ(waypoints.name_list[255], "Zuelpich    ");
    for (int i = 1; i < kListEntries; ++i)
        EXPECT_LE(strcmp(waypoints.name_list[i - 1], waypoints.name_list[i]), 0);
    for (const TaskEntry &task : waypoints.tasks)
        EXPECT_STREQ(task.code, "");

    // The home point is the last record, the only one with an H.
    int32_t home = -1;
    for (int32_t i = 0; i < waypoints.point_count && home < 0; ++i)
        if (strchr(waypoints.points[i].attributes, 'H') != nullptr)
            home = i;
    EXPECT_EQ(home, 126);
    EXPECT_STREQ(waypoints.points[126].name, "ZL RWY EDKA ");
}

TEST_F(RealData, DistancesAndBearingsAgreeWithTheGreatCircle)
{
    // From the take-off field of the flight, Wanlo (51:06.07N 6:23.99E), the
    // flat-earth figures stay within 0.5 % and 0.2 degrees of the sphere's
    // (course halfway) over the whole region (up to about 250 km).
    nav.latitude_min = 51 * 60 + 6.07;
    nav.longitude_min = 6 * 60 + 23.99;
    nav.units = 2;
    int checked = 0;
    for (int32_t i = 0; i < waypoints.point_count; ++i) {
        const Waypoint &w = waypoints.points[i];
        if (!is_turn_point(w.attributes))
            continue;
        select_point(i);
        solve_to_selected_point();
        const double lat = seconds_form_minutes(w.latitude, 2);
        const double lon = seconds_form_minutes(w.longitude, 3);
        const double km = great_circle_km(nav.latitude_min, nav.longitude_min, lat, lon);
        EXPECT_NEAR(nav.distance_km, km, km * 0.005) << w.name;
        EXPECT_LT(angle_between(nav.bearing,
                                mid_course_deg(nav.latitude_min, nav.longitude_min, lat, lon)),
                  0.2)
            << w.name;
        ++checked;
    }
    EXPECT_EQ(checked, 99);
}

TEST_F(RealData, NearestPointListedFirstWhereTheFlightPassesIt)
{
    const std::vector<Fix> fixes = read_igc_fixes(data_ + "/apf-bug554.igc");
    ASSERT_EQ(fixes.size(), 4872u);

    struct Pass {
        int32_t page;
        const char *name;
    };
    // Weisweiler is a turn point, Langenfeld a landable field.
    for (const Pass &pass : {Pass{24, "Weisweiler  "}, Pass{25, "LngnfldWschd"}}) {
        const int32_t index = point_named(pass.name);
        ASSERT_GE(index, 0) << pass.name;
        const double lat = seconds_form_minutes(waypoints.points[index].latitude, 2);
        const double lon = seconds_form_minutes(waypoints.points[index].longitude, 3);
        const Fix &closest = *std::min_element(fixes.begin(), fixes.end(), [&](const Fix &a, const Fix &b) {
            return great_circle_km(a.latitude_min, a.longitude_min, lat, lon) <
                   great_circle_km(b.latitude_min, b.longitude_min, lat, lon);
        });

        navigator.page = pass.page;
        test_host::set_position_minutes(closest.latitude_min, closest.longitude_min);
        build_distance_list();
        EXPECT_EQ(select_by_distance(0), index);
        EXPECT_STREQ(selected_point.name, pass.name);
        solve_to_selected_point();
        EXPECT_LT(nav.distance_km, 1.0) << pass.name;
        // Below 1000 km the text order of the keys is the order of distance.
        for (int32_t k = 1; k < waypoints.distance_count; ++k)
            EXPECT_LT(std::stod(waypoints.distance_list[k - 1]), std::stod(waypoints.distance_list[k]));
    }
}

TEST_F(RealData, TrackAndGroundSpeedFollowTheFlight)
{
    // Every tenth fix from the middle of the flight, as the recompute would
    // take them; compared where the glider moved at least 200 m.
    const std::vector<Fix> fixes = read_igc_fixes(data_ + "/apf-bug554.igc");
    int compared = 0;
    for (size_t i = 2000; i + 10 < 3000; i += 10) {
        const Fix &a = fixes[i];
        const Fix &b = fixes[i + 10];
        const double seconds = b.seconds_of_day - a.seconds_of_day;
        const double km = great_circle_km(a.latitude_min, a.longitude_min, b.latitude_min, b.longitude_min);
        if (km < 0.2 || seconds < 2)
            continue;
        nav.prev_latitude_min = a.latitude_min;
        nav.prev_longitude_min = a.longitude_min;
        nav.latitude_min = b.latitude_min;
        nav.longitude_min = b.longitude_min;
        nav.interval_s = seconds;
        const double track = update_track_and_speed();
        EXPECT_NEAR(nav.ground_speed_kmh, km / seconds * 3600, km / seconds * 3600 * 0.005);
        EXPECT_LT(angle_between(track, initial_bearing_deg(a.latitude_min, a.longitude_min,
                                                           b.latitude_min, b.longitude_min)),
                  0.5);
        EXPECT_GT(nav.ground_speed_kmh, 20);
        EXPECT_LT(nav.ground_speed_kmh, 300);
        ++compared;
    }
    EXPECT_GT(compared, 50);
}

} // namespace
