// Coordinate texts, the flat-earth leg, distance and bearing texts, track
// and ground speed, the course arrow and the wind.
#include "nav_solution.h"
#include "navigator_state.h"
#include "test_host.h"
#include "text_field.h"
#include "waypoint_table.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The code under test works on global records. Each test starts from a fresh reset, so figures
// from an earlier solve cannot make a later check pass.
class NavSolutionTest : public testing::Test {
protected:
    void SetUp() override
    {
        test_host::install();
        test_host::reset_navigator();
    }

    // Writes the selected record directly, with no table entry behind it; solve_to_selected_point
    // needs the two texts alone.
    static void set_selected(const char *latitude, const char *longitude)
    {
        copy_text(selected_point.latitude, latitude);
        copy_text(selected_point.longitude, longitude);
    }

    static void set_target_record(const char *latitude, const char *longitude)
    {
        copy_text(waypoints.points[0].latitude, latitude);
        copy_text(waypoints.points[0].longitude, longitude);
        // The target is an index into the table, so it must name the record just written.
        navigator.target = 0;
    }
};

// How solve_to_target reads coordinate texts: seconds form unless a "."
// follows the two minute digits; south or west without N or E.
struct CoordinateCase {
    const char *latitude;
    const char *longitude;
    // Expected minutes of arc, signed: north and east are positive.
    double latitude_min;
    double longitude_min;
};

// Gives the case a readable label in the test output. The null check matters because streaming a
// null char pointer is undefined.
void PrintTo(const CoordinateCase &c, std::ostream *os)
{
    *os << '"' << (c.latitude != nullptr ? c.latitude : "") << '"';
}

class TargetCoordinates : public NavSolutionTest,
                          public testing::WithParamInterface<CoordinateCase> {};

// Degrees count 60 minutes each, so 52:05 is 52 x 60 + 5 = 3125. The expected seconds use the same
// rounded factor 0.0166667 as the code's result, because EXPECT_DOUBLE_EQ allows only 4 units in
// the last place and an exact 1/60 would fail.
TEST_P(TargetCoordinates, ReadAsMinutes)
{
    const CoordinateCase &c = GetParam();
    set_target_record(c.latitude, c.longitude);
    solve_to_target();
    EXPECT_DOUBLE_EQ(nav.target_latitude_min, c.latitude_min);
    EXPECT_DOUBLE_EQ(nav.target_longitude_min, c.longitude_min);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TargetCoordinates,
    testing::Values(
        // 30 seconds are 30 x 0.0166667 = 0.500001 minutes
        CoordinateCase{"52:05:30N   ", "005:07:06E  ", 3125.500001, 300 + 7 + 6 * 0.0166667},
        CoordinateCase{"52:05.500N  ", "005:07.100E ", 3125.5, 307.1},
        CoordinateCase{"52:05.2S    ", "005:07.100W ", -3125.2, -307.1},
        // fractional seconds: the "." is not right after the minutes
        CoordinateCase{"52:05:30.5N ", "005:07:06.5E", 3125.500001, 300 + 7 + 6 * 0.0166667},
        CoordinateCase{"", "", 0, 0},
        CoordinateCase{"xx:yy:zzN   ", "179:59:59E  ", 0, 10799 + 59 * 0.0166667}));

// The two solvers read the same text by different rules, and this pins the difference. Distance
// must be exactly 0, so the own position has to equal the parsed one to the last bit.
TEST_F(NavSolutionTest, SelectedPointReadsDecimalMinutesWhereverADotIs)
{
    // 52:05:30.5N holds a "." so the selected point reads minutes from
    // "05:30." (5), while the target reads the seconds form. Standing on the
    // point as read gives distance 0.
    set_selected("52:05:30.5N ", "005:07.100E ");
    nav.latitude_min = 3125;
    nav.longitude_min = 307.1;
    solve_to_selected_point();
    EXPECT_EQ(nav.distance_km, 0.0);

    // Without a dot the selected point is read in the seconds form too, giving the same figures as
    // for the target.
    set_selected("52:05:30N   ", "005:07:06E  ");
    nav.latitude_min = 3125.500001;
    nav.longitude_min = 300 + 7 + 6 * 0.0166667;
    solve_to_selected_point();
    EXPECT_EQ(nav.distance_km, 0.0);
}

// A leg of no length has no direction; the bearing is defined as 0 here, both as the return value
// and as text.
TEST_F(NavSolutionTest, StandingOnThePointGivesZeroDistanceAndBearing)
{
    set_selected("52:05.200N  ", "005:07.100E ");
    nav.latitude_min = 3125.2;
    nav.longitude_min = 307.1;
    EXPECT_EQ(solve_to_selected_point(), 0.0);
    EXPECT_EQ(nav.distance_km, 0.0);
    EXPECT_EQ(nav.bearing, 0.0);
    EXPECT_STREQ(distance_text, "  0.0");
    EXPECT_STREQ(bearing_text, "000");
}

// One degree in each direction from the equator at the zero meridian: the
// flat-earth components are 111.15 km north and 111.321 km east.
struct LegCase {
    const char *latitude;
    const char *longitude;
    double distance_km;
    double bearing;
    const char *bearing_text;
};

void PrintTo(const LegCase &c, std::ostream *os)
{
    *os << '"' << (c.latitude != nullptr ? c.latitude : "") << '"';
}

class OneDegreeLegs : public NavSolutionTest, public testing::WithParamInterface<LegCase> {};

// The solver returns the bearing it also stores. Its text is whole degrees filled with zeros to
// three digits, so 90 shows as "090".
TEST_P(OneDegreeLegs, GiveDistanceAndBearing)
{
    const LegCase &c = GetParam();
    set_selected(c.latitude, c.longitude);
    nav.units = 2;
    const double bearing = solve_to_selected_point();
    // pi is taken as 3.14159265359, so whole bearings come out a hair off
    EXPECT_DOUBLE_EQ(nav.distance_km, c.distance_km);
    EXPECT_NEAR(nav.bearing, c.bearing, 1e-8);
    EXPECT_EQ(bearing, nav.bearing);
    EXPECT_STREQ(bearing_text, c.bearing_text);
}

// Each leg runs along one axis, so the other component is zero and the distance equals a single
// factor. South and west check that the signs choose the right half of the circle.
INSTANTIATE_TEST_SUITE_P(
    Directions, OneDegreeLegs,
    testing::Values(LegCase{"01:00.000N", "000:00.000E", 111.15, 0, "000"},
                    LegCase{"01:00.000S", "000:00.000E", 111.15, 180, "180"},
                    LegCase{"00:00.000N", "001:00.000E", 111.321, 90, "090"},
                    LegCase{"00:00.000N", "001:00.000W", 111.321, 270, "270"}));

struct ShownDistanceCase {
    // 0 shows nautical miles, 1 and 2 show kilometres.
    int32_t units;
    double north_km;
    const char *text;
};

void PrintTo(const ShownDistanceCase &c, std::ostream *os)
{
    *os << c.units;
}

class ShownDistance : public NavSolutionTest,
                      public testing::WithParamInterface<ShownDistanceCase> {};

TEST_P(ShownDistance, FollowsTheUnitsAndIsLimited)
{
    const ShownDistanceCase &c = GetParam();
    // Stand south of the point on its meridian by the wanted distance.
    set_selected("00:00.000N", "000:00.000E");
    nav.units = c.units;
    // Turns kilometres into minutes of latitude at 111.15 km per degree: 18.52 km is about 9.997
    // minutes, negative for south.
    nav.latitude_min = -c.north_km / 111.15 * 60;
    solve_to_selected_point();
    EXPECT_NEAR(nav.distance_km, c.north_km, 1e-9);
    EXPECT_STREQ(distance_text, c.text);
}

// 18.52 km / 1.852 gives 10.0 nautical miles. 2000 km is about 1080 nautical miles, so the limit
// of 999.9 applies in that unit as well. The limit touches the text only; nav.distance_km keeps
// the full figure.
INSTANTIATE_TEST_SUITE_P(Values, ShownDistance,
                         testing::Values(ShownDistanceCase{0, 18.52, " 10.0"},
                                         ShownDistanceCase{1, 18.52, " 18.5"},
                                         ShownDistanceCase{1, 2000, "999.9"},
                                         ShownDistanceCase{2, 2000, "999.9"},
                                         ShownDistanceCase{0, 2000, "999.9"},
                                         ShownDistanceCase{2, 5.5, "  5.5"}));

// The plain difference is 2 x 179:59, about 359.97 degrees, which gives some 40072 km. It is
// positive, hence the bearing of 90.
TEST_F(NavSolutionTest, LongitudeDifferenceIsNotWrappedAtTheDateLine)
{
    set_selected("00:00.000N", "179:59.000E");
    nav.longitude_min = -(179 * 60 + 59);
    solve_to_selected_point();
    // Almost the full circle east instead of 2 minutes west.
    EXPECT_NEAR(nav.distance_km, (2 * 179 + 2 * 59.0 / 60) * 111.321, 1e-6);
    EXPECT_NEAR(nav.bearing, 90, 1e-8);
}

TEST_F(NavSolutionTest, TargetSolutionUsesTheTargetRecordNotTheSelectedPoint)
{
    // A decoy to the north: a solver that read the selected point would give bearing 0 instead of
    // 180.
    set_selected("10:00.000N", "000:00.000E");
    copy_text(waypoints.points[3].latitude, "01:00.000S");
    copy_text(waypoints.points[3].longitude, "000:00.000E");
    navigator.target = 3;
    solve_to_target();
    EXPECT_DOUBLE_EQ(nav.target_latitude_min, -60);
    EXPECT_DOUBLE_EQ(nav.target_distance_km, 111.15);
    EXPECT_NEAR(nav.target_bearing, 180, 1e-8);
    EXPECT_EQ(nav.distance_km, 0.0); // the selected point's figures untouched
}

TEST_F(NavSolutionTest, TargetOutsideTheTableSolvesToTheEmptyRecord)
{
    // Record 0 lies exactly at the own position, so falling back to it would give distance 0. The
    // expected 111.15 km comes from the empty record, which reads as 0, 0.
    copy_text(waypoints.points[0].latitude, "01:00.000N");
    navigator.target = kNoPoint;
    nav.latitude_min = 60;
    solve_to_target();
    EXPECT_EQ(nav.target_latitude_min, 0.0);
    EXPECT_EQ(nav.target_longitude_min, 0.0);
    EXPECT_DOUBLE_EQ(nav.target_distance_km, 111.15);
}

struct MoveCase {
    double from_latitude_min;
    double from_longitude_min;
    double to_latitude_min;
    double to_longitude_min;
    // Seconds between the two fixes; the speed divides by it, so the cases keep it above zero.
    double interval_s;
    double moved_km;
    double track;
    const char *track_text;
};

void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.from_latitude_min;
}

class TrackAndSpeed : public NavSolutionTest, public testing::WithParamInterface<MoveCase> {};

// Speed is the distance moved scaled to an hour: 111.15 km in 2 s is 1800 x 111.15 = 200070 km/h.
// Two equal fixes give track 0 and speed 0.
TEST_P(TrackAndSpeed, ComeFromTheLastTwoFixes)
{
    const MoveCase &c = GetParam();
    nav.prev_latitude_min = c.from_latitude_min;
    nav.prev_longitude_min = c.from_longitude_min;
    nav.latitude_min = c.to_latitude_min;
    nav.longitude_min = c.to_longitude_min;
    nav.interval_s = c.interval_s;
    EXPECT_NEAR(update_track_and_speed(), c.track, 1e-8);
    EXPECT_NEAR(nav.track, c.track, 1e-8);
    EXPECT_DOUBLE_EQ(nav.moved_km, c.moved_km);
    EXPECT_DOUBLE_EQ(nav.ground_speed_kmh, 3600 / c.interval_s * c.moved_km);
    EXPECT_STREQ(track_text, c.track_text);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TrackAndSpeed,
    testing::Values(MoveCase{0, 0, 60, 0, 2, 111.15, 0, "000"},
                    MoveCase{0, 60, 0, 0, 3, 111.321, 270, "270"},
                    MoveCase{3125.2, 307.1, 3125.2, 307.1, 2, 0, 0, "000"}));

struct ArrowCase {
    double track;
    double bearing;
    // 1 to 9, with 5 for straight ahead. Lower numbers point left, when the track lies clockwise
    // of the bearing; higher ones point right.
    int32_t arrow;
};

void PrintTo(const ArrowCase &c, std::ostream *os)
{
    *os << c.track;
}

class CourseArrow : public NavSolutionTest, public testing::WithParamInterface<ArrowCase> {};

TEST_P(CourseArrow, PointsTowardsTheBearing)
{
    const ArrowCase &c = GetParam();
    nav.track = c.track;
    nav.bearing = c.bearing;
    update_course_arrow();
    EXPECT_EQ(nav.course_arrow, c.arrow) << "track " << c.track << " bearing " << c.bearing;
}

// Compares false with every number, itself included, so expected results for it are given as an
// arrow number or as text.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The difference is track minus bearing in whole degrees, brought into the half circle on either
// side. Up to 5 gives arrow 5, up to 10 gives 4, up to 15 gives 3, up to 25 gives 2, and beyond
// that 1; negative differences mirror this with 6 to 9. The cases sit on both sides of each limit,
// and a difference of exactly 180 goes left.
INSTANTIATE_TEST_SUITE_P(
    Table, CourseArrow,
    testing::Values(ArrowCase{10, 350, 2},     // -340 + 360 = 20: left
                    ArrowCase{359.9, 0.4, 5},  // 359 - 0 = 359, -1 after wrapping
                    ArrowCase{100, 95, 5}, ArrowCase{100, 94, 4}, ArrowCase{110, 100, 4},
                    ArrowCase{111, 100, 3}, ArrowCase{115, 100, 3}, ArrowCase{116, 100, 2},
                    ArrowCase{125, 100, 2}, ArrowCase{126, 100, 1}, ArrowCase{280, 100, 1},
                    ArrowCase{95, 100, 5}, ArrowCase{94, 100, 6}, ArrowCase{90, 100, 6},
                    ArrowCase{89, 100, 7}, ArrowCase{85, 100, 7}, ArrowCase{84, 100, 8},
                    ArrowCase{75, 100, 8}, ArrowCase{74, 100, 9},
                    ArrowCase{100.9, 100.1, 5},  // whole degrees: 100 - 100
                    ArrowCase{kNaN, 30, 9}, ArrowCase{1e300, 0, 1}));

struct WindCase {
    // A double, since it is fed in as a simulator value and not written to nav.units.
    double units;
    double speed;
    double direction;
    const char *speed_text;
    const char *direction_text;
};

void PrintTo(const WindCase &c, std::ostream *os)
{
    *os << c.units;
}

class Wind : public NavSolutionTest, public testing::WithParamInterface<WindCase> {};

TEST_P(Wind, ShowsSpeedAndDirection)
{
    const WindCase &c = GetParam();
    // The units reach the wind display by way of read_position, so that call has to come first.
    // Clearing the log afterwards leaves just the lookups of read_wind, which must be 343 and then
    // 344.
    test_host::set_value(335, c.units);
    read_position();
    test_host::clear_lookup_log();
    test_host::set_value(343, c.speed);
    test_host::set_value(344, c.direction);
    read_wind();
    EXPECT_EQ(test_host::lookup_log(), (std::vector<int32_t>{343, 344}));
    EXPECT_STREQ(wind_speed_text, c.speed_text);
    EXPECT_STREQ(wind_direction_text, c.direction_text);
}

// Speeds come in as knots: 10 x 1.852 = 18.52, rounded to 19. Four characters are a minimum width,
// so 12000 takes five, and the huge values are cut after 15, the minus sign included.
INSTANTIATE_TEST_SUITE_P(
    Values, Wind,
    testing::Values(WindCase{0, 10, 270, "  10", " 270"},
                    WindCase{1, 10, 270, "  19", " 270"}, // 18.52 km/h
                    WindCase{2, 10, 5, "  19", "   5"},
                    WindCase{7, 10, 5, "  19", "   5"},   // like every unit system but 0
                    WindCase{0, 12000, 0, "12000", "   0"},
                    WindCase{0, kNaN, kNaN, " nan", " nan"},
                    // cut to the 15 characters the texts hold
                    WindCase{0, -1e300, 1e300, "-10000000000000", "100000000000000"}));

} // namespace
