// Picking points by name and by distance, and the task turn point lookups.
#include "nav_solution.h"
#include "navigator_state.h"
#include "point_lists.h"
#include "test_host.h"
#include "text_field.h"
#include "waypoint_table.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>

namespace {

class PointLists : public testing::Test {
protected:
    void SetUp() override
    {
        test_host::install();
        test_host::reset_navigator();
        test_host::set_value(335, 2);
    }

    void load(const std::string &file_bytes)
    {
        test_host::write_file("ROUTICA.dat", file_bytes);
        reset_waypoint_tables();
        load_waypoint_database();
    }

    // Builds the list for `page` with the own position in minutes.
    static void build(int32_t page, double latitude_min = 0, double longitude_min = 0)
    {
        navigator.page = page;
        test_host::set_position_minutes(latitude_min, longitude_min);
        build_distance_list();
    }

    test_host::WorkFolder folder;
};

// ---- by name --------------------------------------------------------------

TEST_F(PointLists, SelectByNameFindsThePointOfTheListedName)
{
    load("1,01:00.000N,,,L,Landing,\n"
         "2,02:00.000N,,,T,Wanlo,\n"
         "3,03:00.000N,,,S,Bergheim,\n");
    ASSERT_EQ(waypoints.name_count, 2);
    EXPECT_EQ(select_by_name(0), 2);
    EXPECT_STREQ(selected_point.name, "Bergheim    ");
    EXPECT_STREQ(selected_point.latitude, "03:00.000N  ");
    EXPECT_EQ(select_by_name(1), 1);
    EXPECT_STREQ(selected_point.name, "Wanlo       ");
}

class SelectByNameOutside : public PointLists, public testing::WithParamInterface<int32_t> {};

TEST_P(SelectByNameOutside, ReturnsThePointCountAndKeepsTheSelection)
{
    load("1,01:00.000N,,,T,Bergheim,\n2,02:00.000N,,,T,Wanlo,\n");
    select_point(1);
    EXPECT_EQ(select_by_name(GetParam()), waypoints.point_count);
    EXPECT_STREQ(selected_point.name, "Wanlo       ");
}

// The filler after the last name, the last entry, and outside the list.
INSTANTIATE_TEST_SUITE_P(Positions, SelectByNameOutside,
                         testing::Values(2, kListEntries - 1, kListEntries, 999, -1));

// ---- by distance ----------------------------------------------------------

// Turn points 3 minutes (5.5575 km) north of the own position and others.
constexpr const char *kListFile = "1,00:09.000N,000:00.000E,,T,Nine,\n"
                                  "2,00:03.000N,000:00.000E,,L,LandThree,\n"
                                  "3,00:03.000N,000:00.000E,,S,Three,\n"
                                  "4,00:06.000S,000:00.000E,,RW,Six,\n";

TEST_F(PointLists, TurnPointListSortsByDistanceAndKeysTheListedPoints)
{
    load(kListFile);
    copy_text(waypoints.points[1].distance_key, "old");
    build(24);
    ASSERT_EQ(waypoints.distance_count, 3);
    // 3, 6 and 9 minutes of latitude: 5.5575, 11.115 and 16.6725 km
    EXPECT_STREQ(waypoints.distance_list[0], "  5.55750000");
    EXPECT_STREQ(waypoints.distance_list[1], " 11.11500000");
    EXPECT_STREQ(waypoints.distance_list[2], " 16.67250000");
    EXPECT_STREQ(waypoints.points[0].distance_key, " 16.67250000");
    EXPECT_STREQ(waypoints.points[1].distance_key, "old"); // not a turn point
    EXPECT_STREQ(waypoints.points[2].distance_key, "  5.55750000");
    EXPECT_STREQ(waypoints.points[3].distance_key, " 11.11500000");

    // The build leaves the last listed point selected and solved.
    EXPECT_STREQ(selected_point.name, "Six         ");
    EXPECT_NEAR(nav.distance_km, 11.115, 1e-9);
    EXPECT_NEAR(nav.bearing, 180, 1e-8);

    EXPECT_EQ(select_by_distance(0), 2);
    EXPECT_STREQ(selected_point.name, "Three       ");
    EXPECT_EQ(select_by_distance(1), 3);
    EXPECT_EQ(select_by_distance(2), 0);
}

TEST_F(PointLists, LandablePageListsLandablesAndLeavesTurnPointKeys)
{
    load(kListFile);
    build(24);
    build(25);
    ASSERT_EQ(waypoints.distance_count, 2);
    EXPECT_STREQ(waypoints.distance_list[0], "  5.55750000");
    EXPECT_STREQ(waypoints.distance_list[1], " 11.11500000");
    EXPECT_STREQ(waypoints.points[0].distance_key, " 16.67250000"); // kept from page 24
    // The turn point on the landable's spot keeps its page 24 key, equal to
    // the landable's; the landable comes first in the table and is found.
    EXPECT_STREQ(waypoints.points[1].distance_key, "  5.55750000");
    EXPECT_STREQ(waypoints.points[2].distance_key, "  5.55750000");
    EXPECT_EQ(select_by_distance(0), 1);
}

TEST_F(PointLists, BuildReadsTheOwnPositionFirst)
{
    load(kListFile);
    build(24, 9, 0); // standing on Nine
    EXPECT_EQ(test_host::lookup_log().front(), 71);
    EXPECT_STREQ(waypoints.points[0].distance_key, "  0.00000000");
    EXPECT_EQ(select_by_distance(0), 0);
}

TEST_F(PointLists, EqualDistancesGetKeysOfTheirOwn)
{
    // Three turn points on one spot: the second compares equal with the
    // first (+0.01), the third with the first and then with the second.
    load("1,00:03.000N,000:00.000E,,T,A,\n"
         "2,00:03.000N,000:00.000E,,T,B,\n"
         "3,00:03.000N,000:00.000E,,T,C,\n");
    build(24);
    EXPECT_STREQ(waypoints.points[0].distance_key, "  5.55750000");
    EXPECT_STREQ(waypoints.points[1].distance_key, "  5.56750000");
    EXPECT_STREQ(waypoints.points[2].distance_key, "  5.57750000");
    EXPECT_NEAR(nav.distance_km, 5.5775, 1e-9); // left with the additions
    EXPECT_EQ(select_by_distance(0), 0);
    EXPECT_EQ(select_by_distance(1), 1);
    EXPECT_EQ(select_by_distance(2), 2);
}

TEST_F(PointLists, TieBreakComparesEachEntryOnceInListOrder)
{
    // The list holds d + 0.01 (north point) before d (south point); a third
    // point at d becomes d + 0.01 at the second entry and is not compared
    // with the first again, so two entries hold one key and select one point.
    // Own latitude y between 1 minute south and the equator with
    // (-y) - (1 + y) minutes = 0.01 km.
    const double y = -(1 + 0.01 / 1.8525) / 2;
    load("1,00:00.000N,000:00.000E,,T,North,\n"
         "2,00:01.000S,000:00.000E,,T,South,\n"
         "3,00:01.000S,000:00.000E,,T,South2,\n");
    build(24, y, 0);
    ASSERT_EQ(waypoints.distance_count, 3);
    EXPECT_STREQ(waypoints.points[0].distance_key, "  0.93125000");
    EXPECT_STREQ(waypoints.points[1].distance_key, "  0.92125000");
    EXPECT_STREQ(waypoints.points[2].distance_key, "  0.93125000");
    EXPECT_STREQ(waypoints.distance_list[0], "  0.92125000");
    EXPECT_STREQ(waypoints.distance_list[1], "  0.93125000");
    EXPECT_STREQ(waypoints.distance_list[2], "  0.93125000");
    EXPECT_EQ(select_by_distance(1), 0);
    EXPECT_EQ(select_by_distance(2), 0);
}

TEST_F(PointLists, KeysOf1000KmAndMoreAreStoredWholeAndSortAsText)
{
    // About 149, 151 and 1500 km north: 1500 km sorts between the other two.
    load("1,01:20.500N,000:00.000E,,T,Far149,\n"
         "2,13:29.717N,000:00.000E,,T,Far1500,\n"
         "3,01:21.600N,000:00.000E,,T,Far151,\n");
    build(24);
    ASSERT_EQ(waypoints.distance_count, 3);
    // 80.5, 809.717 and 81.6 minutes of latitude at 111.15 km per degree
    EXPECT_STREQ(waypoints.distance_list[0], "149.12625000");
    EXPECT_STREQ(waypoints.distance_list[1], "1500.00074250");
    EXPECT_STREQ(waypoints.distance_list[2], "151.16400000");
    EXPECT_STREQ(waypoints.points[1].distance_key, "1500.00074250");
    EXPECT_EQ(select_by_distance(0), 0);
    EXPECT_EQ(select_by_distance(1), 1);
    EXPECT_EQ(select_by_distance(2), 2);
}

TEST_F(PointLists, NoQualifyingPointLeavesTheOldEntries)
{
    load(kListFile);
    build(26);
    EXPECT_EQ(waypoints.distance_count, 0);
    // After power-on entry 0 is empty: it names the first point never listed.
    EXPECT_EQ(select_by_distance(0), 0);

    build(24);
    build(19);
    EXPECT_EQ(waypoints.distance_count, 0);
    EXPECT_STREQ(waypoints.distance_list[0], "  5.55750000");
    EXPECT_EQ(select_by_distance(0), 2);
}

class SelectByDistanceOutside : public PointLists, public testing::WithParamInterface<int32_t> {};

TEST_P(SelectByDistanceOutside, SelectsTheEmptyRecordAfterTheLastPoint)
{
    load(kListFile);
    build(24);
    EXPECT_EQ(select_by_distance(GetParam()), waypoints.point_count);
    EXPECT_STREQ(selected_point.name, "");
    EXPECT_STREQ(selected_point.latitude, "");
}

INSTANTIATE_TEST_SUITE_P(Positions, SelectByDistanceOutside,
                         testing::Values(kListEntries, 999, -1));

TEST_F(PointLists, MoreTurnPointsThanTheListHoldsListTheFirst256)
{
    std::string file;
    for (int i = 0; i < 300; ++i)
        file += std::to_string(i) + ",00:00.000N,000:00.000E,,T,P" + std::to_string(i) + ",\n";
    load(file);
    build(24, 1, 0);
    ASSERT_EQ(waypoints.distance_count, kListEntries);
    EXPECT_STRNE(waypoints.points[kListEntries - 1].distance_key, "");
    EXPECT_STREQ(waypoints.points[kListEntries].distance_key, "");
    EXPECT_EQ(select_by_distance(kListEntries - 1), kListEntries - 1);
}

// ---- tasks ----------------------------------------------------------------

// Points 0012 and 0034, task A with turn points 0 and 1, task B's turn point
// 3 written as AB3, and a task line naming a code no point has.
constexpr const char *kTaskFile = "0012,52:00.000N,005:00.000E,100M,T,Start Point,\n"
                                  "0034,52:10.000N,005:00.000E,200M,T,Turn One,\n"
                                  "AA0,0012,0\n"
                                  "AA1,0034,92.6\n"
                                  "AB3,0034,18.52\n"
                                  "AC1,9999,5\n"
                                  "AJ9,0012,1234.5\n"
                                  "AJ10,0034,7\n";

class TaskLookup : public PointLists {
protected:
    void SetUp() override
    {
        PointLists::SetUp();
        load(kTaskFile);
    }
};

struct NextCase {
    int32_t letter;
    int32_t task_point;
    int32_t index;
    const char *line;
};

void PrintTo(const NextCase &c, std::ostream *os)
{
    *os << c.letter;
}

class NextTaskPoint : public TaskLookup, public testing::WithParamInterface<NextCase> {};

TEST_P(NextTaskPoint, FindsTheTurnPointOfTheTask)
{
    const NextCase &c = GetParam();
    navigator.task_letter = c.letter;
    navigator.task_point = c.task_point;
    navigator.task_point_index = 7;
    copy_text(second_line, "before");
    next_task_point();
    EXPECT_EQ(navigator.task_point_index, c.index);
    EXPECT_STREQ(second_line, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, NextTaskPoint,
    testing::Values(NextCase{0, 0, 0, "Start Point "}, NextCase{0, 1, 1, "Turn One    "},
                    NextCase{1, 3, 1, "Turn One    "},  // B3 is served by AB3
                    NextCase{9, 10, 1, "Turn One    "}, // J10
                    NextCase{0, 2, kNoPoint, "before"}, // no entry serves A2
                    // C1's entry (the fourth) names no point: the entries before it
                    // set 999
                    NextCase{2, 1, kNoPoint, "before"},
                    // letters outside A to J serve nothing
                    NextCase{10, 1, kNoPoint, "before"}, NextCase{-1, 1, kNoPoint, "before"}));

TEST_F(TaskLookup, FirstEntryNamingNoPointKeepsThePreviousIndex)
{
    load("AA0,9999,1\n");
    navigator.task_letter = 0;
    navigator.task_point = 0;
    navigator.task_point_index = 7;
    next_task_point();
    EXPECT_EQ(navigator.task_point_index, 7);
}

struct ShowCase {
    int32_t letter;
    int32_t task_point;
    int32_t units;
    int32_t index;
    const char *line;
    const char *distance;
};

void PrintTo(const ShowCase &c, std::ostream *os)
{
    *os << c.letter;
}

class ShowTaskPoint : public TaskLookup, public testing::WithParamInterface<ShowCase> {};

TEST_P(ShowTaskPoint, ShowsTheTurnPointAndItsLeg)
{
    const ShowCase &c = GetParam();
    navigator.task_letter = c.letter;
    navigator.task_point = c.task_point;
    navigator.task_point_index = 7;
    nav.units = c.units;
    copy_text(second_line, "before");
    copy_text(distance_text, "000.0");
    show_task_point();
    EXPECT_EQ(navigator.task_point_index, c.index);
    EXPECT_STREQ(second_line, c.line);
    EXPECT_STREQ(distance_text, c.distance);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ShowTaskPoint,
    testing::Values(
        // task_point 0 and 1 both show turn point 0; 1 shows no leg
        ShowCase{0, 0, 2, 0, "Start Point ", "  0.0"}, ShowCase{0, 1, 2, 0, "Start Point ", "  0.0"},
        ShowCase{0, 2, 2, 1, "Turn One    ", " 92.6"},
        ShowCase{0, 2, 0, 1, "Turn One    ", " 50.0"}, // 92.6 km in nautical miles
        ShowCase{1, 4, 1, 1, "Turn One    ", " 18.5"}, // B3
        ShowCase{9, 10, 2, 0, "Start Point ", "1234.5"}, // J9; 6 characters, no clamp
        // the entry names no point: leg shown, index kept, line cleared by the
        // entries examined before it
        ShowCase{2, 2, 2, 7, "", "  5.0"},
        // no entry serves: both texts empty, index kept
        ShowCase{0, 5, 2, 7, "", ""}, ShowCase{10, 1, 2, 7, "", ""}));

TEST_F(TaskLookup, LookupCodesForTurnPoint10)
{
    // task_point 10 looks up J10 for the flight and J9 for the selection.
    navigator.task_letter = 9;
    navigator.task_point = 10;
    next_task_point();
    EXPECT_EQ(navigator.task_point_index, 1);
    show_task_point();
    EXPECT_EQ(navigator.task_point_index, 0);
}

} // namespace
