// Loading "ROUTICA.dat": records, fields, feet to metres, the name list,
// task lines, overlong lines and full tables; selecting a point.
#include "test_host.h"
#include "text_field.h"
#include "waypoint_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using test_host::write_file;

class WaypointDatabase : public testing::Test {
protected:
    void SetUp() override
    {
        test_host::install();
        test_host::reset_navigator();
    }

    void load(const std::string &file_bytes)
    {
        write_file("ROUTICA.dat", file_bytes);
        reset_waypoint_tables();
        load_waypoint_database();
    }

    test_host::WorkFolder folder;
};

void expect_empty_record(const Waypoint &w)
{
    EXPECT_STREQ(w.code, "");
    EXPECT_STREQ(w.latitude, "");
    EXPECT_STREQ(w.longitude, "");
    EXPECT_STREQ(w.elevation, "");
    EXPECT_STREQ(w.attributes, "");
    EXPECT_STREQ(w.name, "");
    EXPECT_STREQ(w.comment, "");
    EXPECT_STREQ(w.distance_key, "");
}

// One record line and the seven texts it must give.
struct RecordCase {
    const char *line;
    const char *code;
    const char *latitude;
    const char *longitude;
    const char *elevation;
    const char *attributes;
    const char *name;
    const char *comment;
};

void PrintTo(const RecordCase &c, std::ostream *os)
{
    *os << '"' << c.line << '"';
}

class RecordFields : public WaypointDatabase, public testing::WithParamInterface<RecordCase> {};

TEST_P(RecordFields, AreCutAndPaddedToTheirWidths)
{
    const RecordCase &c = GetParam();
    load(std::string(c.line) + "\n");
    ASSERT_EQ(waypoints.point_count, 1);
    const Waypoint &w = waypoints.points[0];
    EXPECT_STREQ(w.code, c.code);
    EXPECT_STREQ(w.latitude, c.latitude);
    EXPECT_STREQ(w.longitude, c.longitude);
    EXPECT_STREQ(w.elevation, c.elevation);
    EXPECT_STREQ(w.attributes, c.attributes);
    EXPECT_STREQ(w.name, c.name);
    EXPECT_STREQ(w.comment, c.comment);
    EXPECT_STREQ(w.distance_key, "");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RecordFields,
    testing::Values(
        RecordCase{"1,52:05:12N,005:07:06E,1200F,T,Aachen,Kreisel", "1   ", "52:05:12N   ",
                   "005:07:06E  ", "366M  ", "T        ", "Aachen      ", "Kreisel     "},
        // feet: 250 x 0.3048 = 76.2; lower-case f is no unit; "12000FT" is cut to
        // "12000F" first; metres stay as they are
        RecordCase{"2,,,250F,,,", "2   ", "            ", "            ", "76M   ", "         ",
                   "            ", "            "},
        RecordCase{"3,,,250f", "3   ", "            ", "            ", "250f  ", "         ",
                   "            ", "            "},
        RecordCase{"4,,,12000FT", "4   ", "            ", "            ", "3658M ", "         ",
                   "            ", "            "},
        RecordCase{"5,,,10M", "5   ", "            ", "            ", "10M   ", "         ",
                   "            ", "            "},
        RecordCase{"6,,,F", "6   ", "            ", "            ", "0M    ", "         ",
                   "            ", "            "},
        // a name of 15 characters keeps 12; one of 3 gets 9 spaces
        RecordCase{"7,,,,,Langenfeldxyz,", "7   ", "            ", "            ", "      ",
                   "         ", "Langenfeldxy", "            "},
        RecordCase{"8,,,,,Elz,", "8   ", "            ", "            ", "      ", "         ",
                   "Elz         ", "            "},
        // spaces belong to the field; text after the seventh field is ignored
        RecordCase{" 9 , 50:48:51N,006:11:29E,189M,TA,Aachen,one,two,three", " 9  ",
                   " 50:48:51N  ", "006:11:29E  ", "189M  ", "TA       ", "Aachen      ",
                   "one         "},
        // a blank line is a record of spaces
        RecordCase{"", "    ", "            ", "            ", "      ", "         ",
                   "            ", "            "},
        // a line without commas is all code
        RecordCase{"** Euregio Cup 2009", "** E", "            ", "            ", "      ",
                   "         ", "            ", "            "}));

TEST_F(WaypointDatabase, EmptyFileGivesEmptyTables)
{
    load("");
    EXPECT_EQ(waypoints.point_count, 0);
    EXPECT_EQ(waypoints.name_count, 0);
    for (const TaskEntry &task : waypoints.tasks)
        EXPECT_STREQ(task.code, "");
    for (const auto &entry : waypoints.name_list)
        EXPECT_STREQ(entry, "ZZZZZZZZZZZZ");
    expect_empty_record(waypoints.points[0]);
}

TEST_F(WaypointDatabase, MissingFileReadsAsEmpty)
{
    load("1,,,,T,Aachen,\n");
    ASSERT_EQ(waypoints.point_count, 1);
    std::remove("ROUTICA.dat");
    reset_waypoint_tables();
    load_waypoint_database();
    EXPECT_EQ(waypoints.point_count, 0);
    EXPECT_EQ(waypoints.name_count, 0);
    EXPECT_STREQ(waypoints.name_list[0], "ZZZZZZZZZZZZ");
}

TEST_F(WaypointDatabase, LineEndsAndTheLastLineWithoutLineFeed)
{
    // CR LF ends a line like LF; a CR elsewhere is text; the last line has no
    // line feed and is lost (like the real files' end-of-file byte).
    load("1,,,,,First,\r\n2,,,,,Sec\rond,\n3,,,,,Lost,\x1a");
    ASSERT_EQ(waypoints.point_count, 2);
    EXPECT_STREQ(waypoints.points[0].name, "First       ");
    EXPECT_STREQ(waypoints.points[1].name, "Sec\rond     ");
    expect_empty_record(waypoints.points[2]);
}

TEST_F(WaypointDatabase, OverlongLineKeepsOnlyItsFinalPiece)
{
    // Pieces hold at most 511 characters with the line feed: 510 characters
    // and a line feed are one record; with 511 the line feed is a piece of its
    // own (a blank record); with 600 the record starts at character 511.
    const std::string fits = "ABCD" + std::string(506, 'x');
    const std::string one_over = "EFGH" + std::string(507, 'y');
    const std::string long_line = std::string(511, 'z') + "IJKL,lat";
    ASSERT_EQ(long_line.size(), 519u);
    load(fits + "\r\n" + one_over + "\n" + long_line + "\n");
    ASSERT_EQ(waypoints.point_count, 3);
    EXPECT_STREQ(waypoints.points[0].code, "ABCD");
    EXPECT_STREQ(waypoints.points[1].code, "    ");
    EXPECT_STREQ(waypoints.points[1].name, "            ");
    EXPECT_STREQ(waypoints.points[2].code, "IJKL");
    EXPECT_STREQ(waypoints.points[2].latitude, "lat         ");
}

TEST_F(WaypointDatabase, NulInsideALineEndsItsText)
{
    load(std::string("1,,,,T,Ab\0cd,comment\n2,,,,,Next,\n", 33));
    ASSERT_EQ(waypoints.point_count, 2);
    EXPECT_STREQ(waypoints.points[0].attributes, "T        ");
    EXPECT_STREQ(waypoints.points[0].name, "Ab          ");
    EXPECT_STREQ(waypoints.points[0].comment, "            ");
    EXPECT_STREQ(waypoints.points[1].name, "Next        ");
}

TEST_F(WaypointDatabase, NameListSortsTurnPointNamesBytewise)
{
    load("1,,,,T,Wanlo,\n"
         "2,,,,L,Landing,\n"   // landable only: not listed
         "3,,,,S,aachen,\n"    // lower case sorts behind the filler
         "4,,,,tF,Bergheim,\n" // F counts, t does not matter
         "5,,,,R,Bergheim,\n"  // same name twice: two entries
         "6,,,,t,Lower,\n"     // lower-case t is no turn point
         "7,,,,T,Zuelpich,\n"); // "Zu" sorts after "ZZ" as well
    EXPECT_EQ(waypoints.name_count, 5);
    EXPECT_STREQ(waypoints.name_list[0], "Bergheim    ");
    EXPECT_STREQ(waypoints.name_list[1], "Bergheim    ");
    EXPECT_STREQ(waypoints.name_list[2], "Wanlo       ");
    EXPECT_STREQ(waypoints.name_list[3], "ZZZZZZZZZZZZ");
    EXPECT_STREQ(waypoints.name_list[253], "ZZZZZZZZZZZZ");
    EXPECT_STREQ(waypoints.name_list[254], "Zuelpich    ");
    EXPECT_STREQ(waypoints.name_list[255], "aachen      ");
}

TEST_F(WaypointDatabase, TaskLinesAreRecordsAndTaskEntries)
{
    load("0012,52:05.000N,005:07.000E,100M,T,Start,\n"
         "AA1,0012,45.3\n"
         "aB2,0012,10\n" // lower-case a: no task line
         "XAB3,0034,7.5,,,,\n");
    ASSERT_EQ(waypoints.point_count, 4);
    EXPECT_STREQ(waypoints.points[1].code, "AA1 ");
    EXPECT_STREQ(waypoints.points[1].latitude, "0012        ");
    EXPECT_STREQ(waypoints.points[1].longitude, "45.3        ");

    EXPECT_STREQ(waypoints.tasks[0].code, "AA1 ");
    EXPECT_STREQ(waypoints.tasks[0].point_code, "0012");
    EXPECT_STREQ(waypoints.tasks[0].leg_distance, "45.3        ");
    EXPECT_STREQ(waypoints.tasks[1].code, "XAB3");
    EXPECT_STREQ(waypoints.tasks[1].point_code, "0034");
    EXPECT_STREQ(waypoints.tasks[1].leg_distance, "7.5         ");
    EXPECT_STREQ(waypoints.tasks[2].code, "");
}

TEST_F(WaypointDatabase, FullTablesLoadWhatFitsAndIgnoreTheRest)
{
    // 400 records: every one a turn point, the first 120 also task lines.
    std::string file;
    for (int i = 0; i < 400; ++i) {
        const std::string n = std::to_string(i);
        file += (i < 120 ? "A" : "P") + n + "," + n + ",,,T,N" + n + ",\n";
    }
    load(file);

    ASSERT_EQ(waypoints.point_count, kMaxPoints);
    EXPECT_STREQ(waypoints.points[kMaxPoints - 1].name, "N354        ");
    expect_empty_record(waypoints.points[kMaxPoints]);

    EXPECT_STREQ(waypoints.tasks[0].code, "A0  ");
    EXPECT_STREQ(waypoints.tasks[kMaxTasks - 1].code, "A99 ");
    EXPECT_STREQ(waypoints.tasks[kMaxTasks - 1].point_code, "99  ");

    ASSERT_EQ(waypoints.name_count, kListEntries);
    // The first 256 turn points, N0 to N255, sorted as text.
    EXPECT_STREQ(waypoints.name_list[0], "N0          ");
    EXPECT_STREQ(waypoints.name_list[1], "N1          ");
    EXPECT_STREQ(waypoints.name_list[2], "N10         ");
    EXPECT_STREQ(waypoints.name_list[kListEntries - 1], "N99         ");
    for (const auto &entry : waypoints.name_list)
        EXPECT_STRNE(entry, "N256        ");
}

TEST_F(WaypointDatabase, ResetEmptiesEverythingButTheDistanceCount)
{
    load("1,52:05.000N,005:07.000E,100M,T,Start,\nAA1,1,1\n");
    copy_text(waypoints.points[0].distance_key, "  5.50000000");
    copy_text(waypoints.distance_list[0], "  5.50000000");
    waypoints.distance_count = 1;

    reset_waypoint_tables();
    EXPECT_EQ(waypoints.point_count, 0);
    EXPECT_EQ(waypoints.name_count, 0);
    EXPECT_EQ(waypoints.distance_count, 1);
    expect_empty_record(waypoints.points[0]);
    EXPECT_STREQ(waypoints.tasks[0].code, "");
    EXPECT_STREQ(waypoints.name_list[0], "ZZZZZZZZZZZZ");
    EXPECT_STREQ(waypoints.distance_list[0], "");
}

TEST_F(WaypointDatabase, SelectPointCopiesSixTexts)
{
    load("1,52:05:12N,005:07:06E,1200F,TA,Aachen,Kreisel\n");
    copy_text(waypoints.points[0].distance_key, "  1.00000000");

    EXPECT_EQ(select_point(0), 0);
    EXPECT_STREQ(selected_point.latitude, "52:05:12N   ");
    EXPECT_STREQ(selected_point.longitude, "005:07:06E  ");
    EXPECT_STREQ(selected_point.elevation, "366M  ");
    EXPECT_STREQ(selected_point.attributes, "TA       ");
    EXPECT_STREQ(selected_point.name, "Aachen      ");
    EXPECT_STREQ(selected_point.comment, "Kreisel     ");
}

class SelectOutside : public WaypointDatabase, public testing::WithParamInterface<int32_t> {};

TEST_P(SelectOutside, SelectsTheEmptyRecord)
{
    load("1,52:05:12N,005:07:06E,1200F,TA,Aachen,Kreisel\n");
    select_point(0);
    const int32_t index = GetParam();
    EXPECT_EQ(select_point(index), index);
    EXPECT_STREQ(selected_point.latitude, "");
    EXPECT_STREQ(selected_point.longitude, "");
    EXPECT_STREQ(selected_point.elevation, "");
    EXPECT_STREQ(selected_point.attributes, "");
    EXPECT_STREQ(selected_point.name, "");
    EXPECT_STREQ(selected_point.comment, "");
}

// The record after the last loaded one, the last slot, no point, negatives.
INSTANTIATE_TEST_SUITE_P(Indices, SelectOutside,
                         testing::Values(1, kMaxPoints, 999, -1, INT32_MIN, INT32_MAX));

} // namespace
