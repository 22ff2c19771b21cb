// The frame update and the element callbacks: the unit-off screen, the
// recompute pacing, the proximity zone and stopwatch, and the texts and
// fields of every page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "buttons.h"
#include "gauge_elements.h"
#include "gauge_fixture.h"
#include "gauge_skeleton.h"
#include "nav_solution.h"
#include "navigator_state.h"
#include "platform_clock.h"
#include "small_world.h"
#include "text_field.h"
#include "waypoint_table.h"

namespace {

using namespace small_world;

// What the host shows of the gauge after a frame.
struct Screen {
    // Read from the text buffers of the string elements; a blank field is an empty string.
    std::string title, second, bearing, track, whole, point, tenths;
    // Numbers from the last update of the icon elements. 0 goes with a blank icon, and
    // bearing_label is 2 instead of 1 in the speed view.
    double arrow, bearing_label, distance_label, track_label, satellite;
};

// Each test starts with the unit switched on at page 20 and one recompute done, so the figures for
// 10' south of Home are already on the screen.
class FrameUpdate : public GaugeTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first. The host variables are then set before the unit is
        // switched on and the frame runs, because the recompute in that frame reads them.
        GaugeTest::SetUp();
        panel_.vars[335] = 2; // metres and kilometres
        panel_.vars[73] = 1000.4;
        panel_.vars[343] = 10;  // knots
        panel_.vars[344] = 270; // degrees
        set_position(-10, 0);   // 10' south of Home: 18.525 km
        press(press_on);
        // 2000 ms is just enough for a recompute; with less, the tests would start without figures
        // for this position.
        frame_after_ms(2000);
    }

    Screen screen() const
    {
        // The values are matched to the members of Screen by position, so this order must follow
        // the declaration order there.
        return {shown(title_line_element), shown(second_line_element), shown(bearing_field),
                shown(track_field), shown(distance_whole), shown(distance_point),
                shown(distance_tenths), panel_.value(arrow_strip), panel_.value(bearing_label),
                panel_.value(distance_label), panel_.value(track_label), panel_.value(satellite_mark)};
    }

    std::string status_file() const { return folder_.read("ROUTICA.MAX"); }
};

// --- Unit off -------------------------------------------------------------

TEST_F(FrameUpdate, UnitOffShowsNothingRecomputesNothingAndStillWritesStatus)
{
    press(press_on); // off
    // Taken after the unit is off, so the comparisons below show what the frames change and not
    // what the button changed.
    const int32_t last_update = navigator.last_update_ms;
    const NavigatorState before = navigator;
    set_position(5, 5);
    // From no time at all to an hour. The last three steps reach the two-second limit that would
    // cause a recompute with the unit on.
    for (uint64_t step : {0, 2000, 60000, 3600000}) {
        frame_after_ms(step);
        const Screen s = screen();
        EXPECT_EQ(s.title, "");
        EXPECT_EQ(s.second, "");
        EXPECT_EQ(s.bearing, "");
        EXPECT_EQ(s.track, "");
        EXPECT_EQ(s.whole, "");
        EXPECT_EQ(s.point, "");
        EXPECT_EQ(s.tenths, "");
        EXPECT_EQ(s.arrow, 0.0);
        EXPECT_EQ(s.bearing_label, 0.0);
        EXPECT_EQ(s.distance_label, 0.0);
        EXPECT_EQ(s.track_label, 0.0);
        EXPECT_EQ(s.satellite, 0.0);
    }
    EXPECT_EQ(navigator.last_update_ms, last_update);
    EXPECT_EQ(navigator.zone, before.zone);
    EXPECT_EQ(navigator.previous_zone, before.previous_zone);
    // Still the latitude from SetUp, not the 5 set above: the position is not read while the unit
    // is off.
    EXPECT_DOUBLE_EQ(nav.latitude_min, -10.0);
    const std::string max = status_file();
    EXPECT_EQ(max.substr(0, 2), "0\n");
    // Six line breaks and no break after the stopwatch text make seven lines.
    EXPECT_EQ(std::count(max.begin(), max.end(), '\n'), 6);
    EXPECT_TRUE(max.ends_with("stopwatch uit"));
}

// --- Recompute pacing ------------------------------------------------------

struct PaceRow {
    uint64_t elapsed_ms;
    bool recomputes;
    // Whole seconds since the last recompute, rounded down. It is updated in frames that do not
    // recompute, too.
    double interval_s;
};

TEST_F(FrameUpdate, RecomputesAfterTwoWholeSecondsOfThePanelClock)
{
    // 1999 ms counts as 1 s and is too short, while 2000 ms counts as 2 s and is enough. 3900 ms
    // counts as 3 s, yet the stored time moves to the exact clock value, so the odd 900 ms are not
    // carried over.
    const PaceRow rows[] = {{1999, false, 1.0}, {2000, true, 2.0}, {3900, true, 3.0}, {999, false, 0.0}};
    for (const PaceRow &row : rows) {
        const int32_t recomputed_at = static_cast<int32_t>(clock_ms_);
        // Starting the interval at the present clock makes each row independent of the rows before
        // it.
        navigator.last_update_ms = recomputed_at;
        frame_after_ms(row.elapsed_ms);
        EXPECT_EQ(nav.interval_s, row.interval_s) << row.elapsed_ms;
        EXPECT_EQ(navigator.last_update_ms, row.recomputes ? static_cast<int32_t>(clock_ms_) : recomputed_at)
            << row.elapsed_ms;
    }
    // The time counts from the last recompute, not from the last frame.
    const int32_t recomputed_at = static_cast<int32_t>(clock_ms_);
    // Two frames 1000 ms apart: the first sees 1 s and leaves the stored time alone, the second
    // sees 2 s and recomputes. Counted from frame to frame, the interval would stay at 1 s.
    navigator.last_update_ms = recomputed_at;
    frame_after_ms(1000);
    EXPECT_EQ(navigator.last_update_ms, recomputed_at);
    frame_after_ms(1000);
    EXPECT_EQ(navigator.last_update_ms, static_cast<int32_t>(clock_ms_));
}

TEST_F(FrameUpdate, RecomputeReadsPositionAndSolvesForThePointOnTheScreen)
{
    set_position(-2, 0); // 2' south of Home: 3.705 km due north
    // The new position is already in the host variables, but one millisecond short of the limit
    // the screen still shows the old distance.
    frame_after_ms(1999);
    EXPECT_STREQ(distance_text, " 18.5");
    frame_after_ms(1);
    EXPECT_STREQ(distance_text, "  3.7");
    EXPECT_STREQ(bearing_text, "000");
    EXPECT_STREQ(track_text, "000"); // moved due north
    // The track needs the old fix, so the previous position moves up only after it has been used.
    // Here the step from -10' to -2' gives 000.
    EXPECT_DOUBLE_EQ(nav.prev_latitude_min, nav.latitude_min);
    const Screen s = screen();
    EXPECT_EQ(s.whole, "  3");
    EXPECT_EQ(s.point, ".");
    EXPECT_EQ(s.tenths, "7");
    EXPECT_EQ(s.bearing, "000");
    EXPECT_EQ(s.arrow, 5.0); // on course
}

// Across the wrap of the 32-bit recompute time the interval stays right.
TEST_F(FrameUpdate, RecomputeTimeWrapsWithoutOverflow)
{
    // The first start reaches the largest 32-bit signed value after 1999 ms and turns negative one
    // millisecond later. The second is stored as -1000 and passes zero within the interval. The
    // third is stored as -1, its higher bits dropped.
    const uint64_t starts[] = {(1ull << 31) - 2000, (1ull << 32) - 1000, (1ull << 33) - 1};
    for (uint64_t start : starts) {
        clock_ms_ = start;
        // The fixture's count and the platform clock must be set together, since the checks
        // compare the stored time with clock_ms_.
        platform_clock_set_ms(clock_ms_);
        navigator.last_update_ms = static_cast<int32_t>(static_cast<uint32_t>(start));
        frame_after_ms(1999);
        EXPECT_EQ(nav.interval_s, 1.0) << start;
        frame_after_ms(1);
        EXPECT_EQ(nav.interval_s, 2.0) << start;
        EXPECT_EQ(navigator.last_update_ms, static_cast<int32_t>(static_cast<uint32_t>(clock_ms_)));
    }
}

// On the task pages the figures stand still, but the recompute time and the
// previous fix move on.
TEST_F(FrameUpdate, TaskPagesRecomputeNothingButMoveTheClockAndPreviousFix)
{
    navigator.page = 27;
    copy_text(distance_text, "  5.6");
    // A value no fix here has. It must be replaced by -10, the latitude still held in nav, and not
    // by the -2 that the host now offers.
    nav.prev_latitude_min = 99;
    set_position(-2, 0);
    frame_after_ms(2000);
    EXPECT_EQ(navigator.last_update_ms, static_cast<int32_t>(clock_ms_));
    EXPECT_DOUBLE_EQ(nav.latitude_min, -10.0); // not read
    EXPECT_DOUBLE_EQ(nav.prev_latitude_min, -10.0);
    EXPECT_STREQ(distance_text, "  5.6");
    // The planted text is still the one drawn, which shows that the solution was not run again.
    EXPECT_EQ(screen().whole, "  5");
}

// The distance list pages re-sort at each recompute and re-pick the entry
// under the cursor.
TEST_F(FrameUpdate, DistanceListFollowsTheAircraft)
{
    press(press_right, 4); // 24: Charlie, Bravo, Alpha from 10' south
    // Moves the cursor to the second place in the list, which is Bravo from here.
    press(press_down);
    ASSERT_EQ(navigator.distance_index, kBravo);
    set_position(10, 0); // now Alpha, Charlie, Bravo
    frame_after_ms(2000);
    // The cursor keeps its place, not its point: second place now belongs to Charlie, so the
    // selection changes without a button press. The name is padded to 12 characters.
    EXPECT_EQ(navigator.distance_index, kCharlie);
    EXPECT_EQ(screen().second, "Charlie     ");
}

// --- Proximity and stopwatch ------------------------------------------------

struct ZoneRow {
    double distance_km;
    int32_t page;
    int32_t on_task;
    int32_t task_point;
    int32_t zone;
    const char *title;
};

// Between recomputes the distance stays as set here.
TEST_F(FrameUpdate, CloseToAndArrivalTitlesAtTheirLimits)
{
    // Both limits are exclusive: 2.0 km is still zone 0 and 1.99 is zone 1, 0.5 is still zone 1
    // and 0.49 is zone 2. On page 20 the zone title replaces the normal or on-task title, while
    // pages 27 and 17 keep their own title although the zone is still worked out.
    const ZoneRow rows[] = {
        {2.0, 20, 0, 0, 0, "Navigate to"},  {1.99, 20, 0, 0, 1, "Close To"},
        {0.5, 20, 0, 0, 1, "Close To"},     {0.49, 20, 0, 0, 2, "Arrival!"},
        {5.0, 20, 1, 3, 0, "On Task TP:3"}, {2.0, 20, 1, 3, 0, "On Task TP:3"},
        {1.0, 20, 1, 3, 1, "Close To"},     {0.3, 20, 1, 3, 2, "Arrival!"},
        {0.3, 27, 0, 0, 2, "   Task A"},    {1.0, 17, 0, 0, 1, "ROUTICA Task"},
    };
    for (const ZoneRow &row : rows) {
        navigator.page = row.page;
        navigator.on_task = row.on_task;
        navigator.task_point = row.task_point;
        nav.distance_km = row.distance_km;
        frame();
        EXPECT_EQ(navigator.zone, row.zone) << row.distance_km;
        EXPECT_EQ(screen().title, row.title) << row.distance_km;
    }
}

struct StopwatchStep {
    double distance_km; // < 0: generate the gauge instead
    // Index of the selected point. A passage is compared with the point at which the stopwatch was
    // started.
    int32_t target;
    // The two flags expected after the step. Armed and not running means ready, both set means
    // timing, both clear means finished.
    int32_t armed;
    int32_t running;
};

struct StopwatchRow {
    const char *what;
    std::vector<StopwatchStep> steps;
};

// Only a step from zone 1 to zone 2 is a passage. 1.5 then 0.4 km is one, 2.5 then 0.4 skips zone
// 1, and 0.4 twice stays in zone 2. The first passage starts the watch; the next at the same point
// stops and disarms it, so later ones do nothing until generate arms it again.
TEST_F(FrameUpdate, StopwatchRunsFromOnePassageToTheNextAtTheSamePoint)
{
    constexpr double kGenerate = -1;
    const StopwatchRow rows[] = {
        {"close-to then arrival starts it", {{2.5, 2, 1, 0}, {1.5, 2, 1, 0}, {0.4, 2, 1, 1}}},
        {"a jump from far to arrival does nothing", {{2.5, 2, 1, 0}, {0.4, 2, 1, 0}}},
        {"staying in the circle does nothing", {{1.5, 2, 1, 0}, {0.4, 2, 1, 1}, {0.4, 2, 1, 1}}},
        {"out and back in stops it; it stays stopped",
         {{1.5, 2, 1, 0}, {0.4, 2, 1, 1}, {3.0, 2, 1, 1}, {1.5, 2, 1, 1}, {0.4, 2, 0, 0},
          {1.5, 2, 0, 0}, {0.4, 2, 0, 0}}},
        {"a passage at another point leaves it running",
         {{1.5, 2, 1, 0}, {0.4, 2, 1, 1}, {1.5, 0, 1, 1}, {0.4, 0, 1, 1}, {1.5, 2, 1, 1}, {0.4, 2, 0, 0}}},
        {"generate stops and re-arms it",
         {{1.5, 2, 1, 0}, {0.4, 2, 1, 1}, {kGenerate, 2, 1, 0}, {1.5, 2, 1, 0}, {0.4, 2, 1, 1},
          {1.5, 2, 1, 1}, {0.4, 2, 0, 0}, {kGenerate, 2, 1, 0}}},
    };
    for (const StopwatchRow &row : rows) {
        // The rows share one gauge, so each begins armed, stopped and outside the circles;
        // otherwise the end of one row would act on the next.
        navigator.stopwatch_armed = 1;
        navigator.stopwatch_running = 0;
        navigator.zone = 0;
        int step_number = 0;
        for (const StopwatchStep &step : row.steps) {
            navigator.target = step.target;
            if (step.distance_km == kGenerate) {
                // Sets the watch back to armed and stopped, both while it runs and after it has
                // finished, as the last row's two calls show.
                gauge_header.generate(0);
            } else {
                nav.distance_km = step.distance_km;
                frame();
            }
            EXPECT_EQ(navigator.stopwatch_armed, step.armed) << row.what << ", step " << step_number;
            EXPECT_EQ(navigator.stopwatch_running, step.running) << row.what << ", step " << step_number;
            ++step_number;
        }
    }
}

TEST_F(FrameUpdate, StatusFileReportsTheRunningStopwatch)
{
    // 1.5 km and then 0.4 km make the zone 1 to zone 2 step that starts the watch.
    nav.distance_km = 1.5;
    frame();
    nav.distance_km = 0.4;
    frame();
    ASSERT_EQ(navigator.stopwatch_running, 1);
    EXPECT_EQ(navigator.stopwatch_point, kHome);
    frame(); // the status file is written first in each frame
    EXPECT_TRUE(status_file().ends_with("stopwatch aan"));
    gauge_header.generate(0);
    // Generate changes only the state here; it takes a frame to bring the file up to date.
    frame();
    EXPECT_TRUE(status_file().ends_with("stopwatch uit"));
}

// --- Page texts ------------------------------------------------------------

struct PageRow {
    int32_t page;
    int32_t cursor;
    int32_t on_task;
    int32_t task_letter;
    int32_t task_point;
    int32_t task_point_index;
    const char *title;
    const char *second;
};

// Own position 10' south of Home, selected point Home, 1000.4 m altitude,
// wind 270 degrees at 10 knots.
TEST_F(FrameUpdate, EveryPageReadsAsItsTableSays)
{
    // Worked values: 10 knots times 1.852 is 18.52, shown as 19 km/h, and 1000.4 m shows as 1000.
    // Task letters count from 0, so 3 is D and 9 is J. Page 22 shows dashes off task or when the
    // task has no point left. Task point 4 on page 26 reads D3, while task point 2 on page 22
    // reads B2.
    const PageRow rows[] = {
        {17, 0, 0, 0, 0, 0, "ROUTICA Task", "oct 10, 2000"},
        {18, 0, 0, 0, 0, 0, "Latitude", "  0:10.00 S"},
        {18, 1, 0, 0, 0, 0, "Longitude", "  0:00.00 E"},
        {18, 2, 0, 0, 0, 0, "Altitude", "     1000 m"},
        {19, 0, 0, 0, 0, 0, "Wind 270  19", "Home        "},
        {20, -1, 0, 0, 0, 0, "Airfield    ", "Home        "},
        {20, 0, 0, 0, 0, 0, "Navigate to", "Home        "},
        {20, 0, 1, 0, 2, kAlpha, "On Task TP:2", "Home        "},
        {20, 1, 0, 0, 0, 0, "Elev  100M  ", "Home        "},
        {21, 0, 0, 0, 0, 0, "Last Point", "Home        "},
        {22, 0, 0, 0, 1, kAlpha, "Task TP:  --", "No Selection"},
        {22, 0, 1, 0, 4, kNoPoint, "Task TP:  --", "Task Ended"},
        {22, 0, 1, 1, 2, kAlpha, "Task TP:  B2", "Home        "},
        {23, 0, 0, 0, 0, 0, "TP: Alphabet", "Home        "},
        {24, 0, 0, 0, 0, 0, "TP: Distance", "Home        "},
        {25, 0, 0, 0, 0, 0, "Landpoints", "Home        "},
        {26, 0, 0, 0, 0, 0, "   Task     ", " Selection  "},
        {26, 1, 0, 3, 0, 0, "Select Task ", "     D"},
        {26, 1, 0, 3, 4, 0, "Turnpoint D3", "kept"},
        {27, 0, 0, 2, 0, 0, "   Task C", "Declare? No "},
        {27, 1, 0, 2, 0, 0, "   Task C", "Declare? Yes"},
        {28, 0, 0, 9, 0, 0, "   Task J", "Start? No"},
        {28, 1, 0, 9, 0, 0, "   Task J", "Start? Yes"},
    };
    frame_after_ms(2000); // position, altitude and wind read
    for (const PageRow &row : rows) {
        navigator.page = row.page;
        navigator.cursor = row.cursor;
        navigator.on_task = row.on_task;
        navigator.task_letter = row.task_letter;
        navigator.task_point = row.task_point;
        navigator.task_point_index = row.task_point_index;
        // Planted before each frame so that a page which leaves the second line alone can be told
        // from one that writes it. Only the turnpoint row of page 26 expects it back.
        copy_text(second_line, "kept");
        frame();
        const Screen s = screen();
        EXPECT_EQ(s.title, row.title) << row.page << "/" << row.cursor;
        EXPECT_EQ(s.second, row.second) << row.page << "/" << row.cursor;
        EXPECT_EQ(s.bearing_label, row.page == 20 && row.cursor == -1 ? 2.0 : 1.0);
        EXPECT_EQ(s.distance_label, 1.0);
        EXPECT_EQ(s.track_label, 1.0);
        EXPECT_EQ(s.satellite, 1.0);
    }
}

struct BlankRow {
    int32_t page;
    int32_t cursor;
    int32_t on_task;
    bool bearing, distance, track, arrow; // still shown
};

TEST_F(FrameUpdate, PagesBlankTheFiguresTheyDoNotShow)
{
    // Pages 21 and 23 to 25 drop the track and the arrow. Page 22 shows figures only on task, and
    // page 26 gains the distance once its cursor is at 1.
    const BlankRow rows[] = {
        {17, 0, 0, false, false, false, false}, {18, 1, 0, false, false, false, false},
        {19, 0, 0, true, true, true, true},      {20, 0, 0, true, true, true, true},
        {20, 1, 0, true, true, true, true},      {21, 0, 0, true, true, false, false},
        {22, 0, 0, false, false, false, false}, {22, 0, 1, true, true, true, true},
        {23, 0, 0, true, true, false, false},    {24, 0, 0, true, true, false, false},
        {25, 0, 0, true, true, false, false},    {26, 0, 0, false, false, false, false},
        {26, 1, 0, false, true, false, false},   {27, 1, 0, false, true, false, false},
        {28, 0, 0, false, true, false, false},
    };
    for (const BlankRow &row : rows) {
        navigator.page = row.page;
        navigator.cursor = row.cursor;
        navigator.on_task = row.on_task;
        navigator.task_point_index = kCharlie;
        // Different digits in each text, so a field drawn from the wrong one would fail. No time
        // passes before the frame, so no recompute overwrites them.
        copy_text(bearing_text, "123");
        copy_text(distance_text, " 45.6");
        copy_text(track_text, "789");
        nav.course_arrow = 3;
        frame();
        const Screen s = screen();
        const std::string where = std::to_string(row.page) + "/" + std::to_string(row.cursor);
        EXPECT_EQ(s.bearing, row.bearing ? "123" : "") << where;
        EXPECT_EQ(s.whole, row.distance ? " 45" : "") << where;
        EXPECT_EQ(s.point, row.distance ? "." : "") << where;
        EXPECT_EQ(s.tenths, row.distance ? "6" : "") << where;
        EXPECT_EQ(s.track, row.track ? "789" : "") << where;
        EXPECT_EQ(s.arrow, row.arrow ? 3.0 : 0.0) << where;
    }
}

struct CellRow {
    const char *distance;
    const char *whole, *point, *tenths;
};

TEST_F(FrameUpdate, DistanceIsDrawnInThreeCells)
{
    // Only a text of exactly five characters is split: " 12.3" gives " 12", "." and "3". Six
    // characters, four or none leave all three cells blank instead of showing a wrong part of the
    // number.
    const CellRow rows[] = {
        {" 12.3", " 12", ".", "3"}, {"999.9", "999", ".", "9"}, {"  0.0", "  0", ".", "0"},
        {"1000.0", "", "", ""},     {"", "", "", ""},           {"12.3", "", "", ""},
    };
    // One of the pages that show the distance.
    navigator.page = 21;
    for (const CellRow &row : rows) {
        copy_text(distance_text, row.distance);
        frame();
        const Screen s = screen();
        EXPECT_EQ(s.whole, row.whole) << '"' << row.distance << '"';
        EXPECT_EQ(s.point, row.point) << '"' << row.distance << '"';
        EXPECT_EQ(s.tenths, row.tenths) << '"' << row.distance << '"';
    }
}

struct SpeedRow {
    double ground_speed_kmh;
    const char *field;
};

// Page 20's comment view: the bearing label shows V and the bearing field
// the ground speed; a speed of 1000 km/h or more keeps its first three
// characters.
TEST_F(FrameUpdate, SpeedViewShowsTheGroundSpeedInTheBearingField)
{
    // Short speeds are filled with zeros to three digits. 1234.5 keeps "123", and 1e300, which has
    // 301 digits before the point, keeps "100", so the cut must hold for a text of any length.
    const SpeedRow rows[] = {{87.4, "087"}, {0.0, "000"}, {999.4, "999"}, {1234.5, "123"}, {1e300, "100"}};
    // On page 20, where SetUp leaves the unit, -1 selects the speed view.
    navigator.cursor = -1;
    for (const SpeedRow &row : rows) {
        nav.ground_speed_kmh = row.ground_speed_kmh;
        frame();
        const Screen s = screen();
        EXPECT_EQ(s.bearing_label, 2.0);
        EXPECT_EQ(s.bearing, row.field) << row.ground_speed_kmh;
        EXPECT_EQ(s.title, "Airfield    ");
    }
}

struct CutRow {
    const char *what;
    int32_t page;
    int32_t cursor;
    int32_t task_point;
    double wind_speed_kt;
    const char *title;
};

// Titles longer than the 12-character line keep their first characters.
TEST_F(FrameUpdate, LongTitlesAreCutToTheLine)
{
    // Each full title has 13 characters. Point 10 loses its 0, and 10000 knots are 18520 km/h, so
    // "Wind 27018520" loses its last digit.
    const CutRow rows[] = {
        {"turn point 10 on page 22", 22, 0, 10, 10, "Task TP:  A1"},
        {"turn point 10 on page 20", 20, 0, 10, 10, "On Task TP:1"},
        {"five-digit wind speed", 19, 0, 0, 10000, "Wind 2701852"},
    };
    for (const CutRow &row : rows) {
        navigator.page = row.page;
        navigator.cursor = row.cursor;
        navigator.on_task = 1;
        navigator.task_letter = 0;
        navigator.task_point = row.task_point;
        navigator.task_point_index = kAlpha;
        panel_.vars[343] = row.wind_speed_kt;
        // A full interval, because the wind variable set above is read only at a recompute.
        frame_after_ms(2000);
        EXPECT_EQ(screen().title, row.title) << row.what;
        // The gauge's own buffer must hold the cut text too, not just the element on the screen.
        EXPECT_STREQ(title_line, row.title) << row.what;
    }
}

} // namespace
