/*
 * Gives each gauge test the same starting point and turns its steps into host calls. SetUp writes
 * the database, resets the global state and the clock, then installs, initializes and generates
 * the gauge in that order; TearDown kills it. Tests set panel variables or move the clock, then
 * run update and draw as one frame.
 */
#include "gauge_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "gauge_elements.h"
#include "gauge_skeleton.h"
#include "nav_solution.h"
#include "navigator_state.h"
#include "platform_clock.h"
#include "small_world.h"
#include "text_field.h"
#include "waypoint_table.h"


void GaugeTest::SetUp()
{
    write_database(small_world::kFile);
    // The navigator's module-load state.
    navigator = NavigatorState{};
    nav = NavSolution{};
    selected_point = SelectedPoint{};
    reset_waypoint_tables();
    copy_text(title_line, "");
    copy_text(second_line, "");
    copy_text(distance_text, "000.0");
    copy_text(bearing_text, "000");
    copy_text(track_text, "000");
    copy_text(wind_speed_text, "0000");
    copy_text(wind_direction_text, "0000");
    clock_ms_ = 0;
    platform_clock_set_ms(clock_ms_);
    gauge_header.install(nullptr);
    gauge_header.initialize();
    gauge_header.generate(0);
    // The fake panel has recorded the calls made above; dropping them leaves a test with only its
    // own.
    panel_.calls.clear();
}

void GaugeTest::TearDown()
{
    gauge_header.kill();
}

void GaugeTest::set_position(double latitude_min, double longitude_min)
{
    panel_.vars[71] = latitude_min * small_world::kMetresPerLatitudeMinute;
    // West longitudes move onto a turn of 21600 minutes (360 degrees times 60), so -10 becomes
    // 21590; latitude keeps its sign.
    double turn = longitude_min < 0 ? longitude_min + 21600.0 : longitude_min;
    panel_.vars[72] = turn * small_world::kUnitsPerLongitudeMinute;
}

void GaugeTest::frame()
{
    gauge_header.update();
    gauge_header.draw();
}

void GaugeTest::frame_after_ms(uint64_t ms)
{
    clock_ms_ += ms;
    platform_clock_set_ms(clock_ms_);
    frame();
}

void GaugeTest::press(int32_t (*button)(PIXPOINT *, uint32_t), int times)
{
    PIXPOINT point = {0, 0};
    for (int i = 0; i < times; ++i)
        button(&point, MOUSE_LEFT_SINGLE);
}

std::string GaugeTest::shown(const ELEMENT_STRING &element)
{
    return element.text != nullptr ? std::string(element.text) : std::string("<no buffer>");
}
