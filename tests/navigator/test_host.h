// test_host.h - what the navigator's data tests stand on: a small host that
// serves variable values and logs the order of reads, a temporary working
// folder for "ROUTICA.dat" and the status files, and the navigator's
// records put back to their state at module load.
#pragma once

#include "temp_folder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test_host {

// Installs the fake PANELS table, zeroes every served value, empties the
// read log.
void install();
void set_value(int32_t id, double value);
// Host variable ids in the order lookup_var was called since install().
const std::vector<int32_t> &lookup_log();
void clear_lookup_log();

// Host values for an own position in minutes of arc (north and east
// positive; west longitudes are served as the rest of the full turn).
void set_position_minutes(double latitude_min, double longitude_min);

// The navigator's records back to their module-load values (the waypoint
// tables reset, as at power-on).
void reset_navigator();

// A fresh folder that is the current directory while the object lives.
using WorkFolder = testsupport::WorkingFolder;

void write_file(const std::string &name, const std::string &bytes);
std::string read_file(const std::string &name);

// The real data folder, or "" when it is not there.
std::string real_data_folder();

} // namespace test_host
