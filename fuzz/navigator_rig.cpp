#include "navigator_rig.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "gauge_elements.h"
#include "gauge_skeleton.h"
#include "nav_solution.h"
#include "navigator_state.h"
#include "page_texts.h"
#include "platform_clock.h"
#include "text_field.h"
#include "waypoint_table.h"

namespace fuzzsupport {

NavigatorRig::NavigatorRig(const std::string &database)
{
    char folder[] = "/tmp/navigator-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0)
        throw std::runtime_error("cannot make a work folder");
    std::ofstream("ROUTICA.dat", std::ios::binary) << database;
}

void NavigatorRig::start()
{
    navigator = NavigatorState{};
    nav = NavSolution{};
    selected_point = SelectedPoint{};
    reset_waypoint_tables();
    waypoints.distance_count = 0;
    copy_text(title_line, "");
    copy_text(second_line, "");
    copy_text(distance_text, "000.0");
    copy_text(bearing_text, "000");
    copy_text(track_text, "000");
    copy_text(wind_speed_text, "0000");
    copy_text(wind_direction_text, "0000");
    panel.vars.clear();
    platform_clock_set_ms(0);
    gauge_header.install(nullptr);
    gauge_header.initialize();
    gauge_header.generate(0);
}

void NavigatorRig::finish()
{
    gauge_header.kill();
    panel.calls.clear();
}

void NavigatorRig::frame(uint64_t clock_ms)
{
    platform_clock_set_ms(clock_ms);
    gauge_header.update();
    gauge_header.draw();
}

std::string file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace fuzzsupport
