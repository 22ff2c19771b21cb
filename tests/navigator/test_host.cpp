/*
 * Answers the navigator's variable lookups from a map that a test fills, and keeps the ids in a
 * log. install() points the import table at the fake PANELS and empties map and log, so it has to
 * come before set_value() or the values are lost. The map, the log and the navigator's records
 * live as long as the process; a test that does not reset them sees what the last one left.
 */
#include "test_host.h"

#include "module_imports.h"
#include "nav_solution.h"
#include "navigator_state.h"
#include "waypoint_table.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace test_host {
namespace {

constexpr double kMetresPerMinuteOfLatitude = 1852.175925953;
constexpr double kHostUnitsPerMinuteOfLongitude = 13031248921.78;

std::map<int32_t, double> served_values;
std::vector<int32_t> log;

void fake_initialize_var(MODULE_VAR *var)
{
    var->host_binding = var->id;
}

void fake_lookup_var(MODULE_VAR *var)
{
    log.push_back(var->id);
    const auto found = served_values.find(var->id);
    // An id nobody set reads as 0.0 and is not added to the map.
    var->value = found == served_values.end() ? 0.0 : found->second;
}

PANELS fake_panels = [] {
    PANELS p{};
    p.version = PANELS_VERSION;
    p.initialize_var = fake_initialize_var;
    p.lookup_var = fake_lookup_var;
    return p;
}();

} // namespace

void install()
{
    ImportTable.panels.pointer = &fake_panels;
    served_values.clear();
    log.clear();
}

void set_value(int32_t id, double value)
{
    served_values[id] = value;
}

const std::vector<int32_t> &lookup_log()
{
    return log;
}

void clear_lookup_log()
{
    log.clear();
}

void set_position_minutes(double latitude_min, double longitude_min)
{
    set_value(71, latitude_min * kMetresPerMinuteOfLatitude);
    // West wraps into the eastward turn: -1 becomes 21599.
    const double turn_min = longitude_min < 0 ? longitude_min + 21600 : longitude_min;
    set_value(72, turn_min * kHostUnitsPerMinuteOfLongitude);
}

void reset_navigator()
{
    navigator = NavigatorState{};
    nav = NavSolution{};
    reset_waypoint_tables();
    waypoints.distance_count = 0;
    selected_point = SelectedPoint{};
    title_line[0] = '\0';
    second_line[0] = '\0';
}

void write_file(const std::string &name, const std::string &bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream content;
    // A missing or empty file inserts nothing, so the result is an empty string, not an error.
    content << in.rdbuf();
    return content.str();
}

std::string real_data_folder()
{
    const std::string folder = NAVIGATOR_REAL_DATA_DIR;
    return std::filesystem::is_directory(folder) ? folder : std::string();
}

} // namespace test_host
