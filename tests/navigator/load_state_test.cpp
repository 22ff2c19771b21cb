// The navigator right after module load, before any button is pressed. Its
// own executable, so that no other test has touched the records yet.
#include "nav_solution.h"
#include "navigator_state.h"
#include "status_files.h"
#include "test_host.h"
#include "waypoint_table.h"

#include <gtest/gtest.h>

namespace {

// No fixture resets anything here, so the checks see the values from static initialisation. A test
// that changes these records must not run before it in the same process.
TEST(ModuleLoad, NavigatorStateHoldsItsLoadValues)
{
    EXPECT_EQ(navigator.page, 20);
    EXPECT_EQ(navigator.cursor, 0);
    EXPECT_EQ(navigator.powered, 0);
    EXPECT_EQ(navigator.target, 0);
    EXPECT_EQ(navigator.task_point_index, 0);
    EXPECT_EQ(navigator.stopwatch_armed, 1);
    EXPECT_EQ(navigator.stopwatch_running, 0);
    EXPECT_EQ(navigator.last_update_ms, 0);
    EXPECT_STREQ(title_line, "");
    EXPECT_STREQ(second_line, "");

    EXPECT_EQ(nav.latitude_min, 0.0);
    EXPECT_EQ(nav.distance_km, 0.0);
    // 5 is the middle arrow, the one shown when track and bearing agree to within 5 degrees.
    EXPECT_EQ(nav.course_arrow, 5);

    EXPECT_STREQ(latitude_text, " 00:00.00 N");
    EXPECT_STREQ(longitude_text, "000:00.00 E");
    EXPECT_STREQ(altitude_text, "alt: 0000");
    // Zero-filled at load; a solved distance of zero is padded with spaces instead, as "  0.0".
    EXPECT_STREQ(distance_text, "000.0");
    EXPECT_STREQ(bearing_text, "000");
    EXPECT_STREQ(track_text, "000");
    EXPECT_STREQ(wind_speed_text, "0000");
    EXPECT_STREQ(wind_direction_text, "0000");

    EXPECT_EQ(waypoints.point_count, 0);
    // Unused entries hold twelve Z, which compare after a name such as "Wanlo" as text.
    EXPECT_STREQ(waypoints.name_list[0], "ZZZZZZZZZZZZ");
    // Placeholder records of their field widths.
    EXPECT_STREQ(waypoints.points[0].latitude, "00:00.000N  ");
    EXPECT_STREQ(waypoints.points[0].longitude, "000:00.000E ");
    EXPECT_STREQ(waypoints.points[0].elevation, "0M    ");
    EXPECT_STREQ(waypoints.points[0].name, "            ");
}

TEST(ModuleLoad, StatusFilesBeforeTheFirstPowerOn)
{
    // The files go by bare name, so the folder has to exist before the write and last until both
    // are read back.
    test_host::WorkFolder folder;
    write_status_files();
    // The whole content is compared, so the missing line break after the last line counts. The
    // target file below does end with one, after a blank name of twelve spaces.
    EXPECT_EQ(test_host::read_file("ROUTICA.MAX"), "0\n"
                                                   "0000.0\n"
                                                   "0000.000\n"
                                                   "0000.000\n"
                                                   "0000.000\n"
                                                   "0000.000\n"
                                                   "stopwatch uit");
    EXPECT_EQ(test_host::read_file("ROUTICA.TGT"), "0\n"
                                                   "00000.00000000\n"
                                                   "00000.00000000\n"
                                                   "            \n");
}

} // namespace
