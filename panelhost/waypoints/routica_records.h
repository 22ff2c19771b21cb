// routica_records.h - the points and tasks of a ROUTICA.dat text
// (waypoints.md), read the way the host needs them: where the points lie
// (to tell a waypoint file far from the flight) and which points each task
// rounds (to fly it). Lines that are neither are passed over; the
// navigator itself reads the file again with its own rules.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace panelhost {

struct RouticaRecord {
    std::string code, attributes, name;
    double latitude_deg = 0, longitude_deg = 0; // north and east positive
    int line = 0;
};

struct RouticaFile {
    std::vector<RouticaRecord> points;
    // Task letter -> the codes of its turn points, start first.
    std::map<char, std::vector<std::string>> tasks;

    const RouticaRecord *point_of_code(const std::string &code) const;
};

RouticaFile read_routica_records(std::string_view text);

// `text` with the home mark (H) on the point named `home` (its name or
// code, any case) and on no other; throws WaypointFileError (naming
// `file_name`) when no point has that name or code.
std::string with_home(std::string_view text, const std::string &home, const std::string &file_name);

// The distance in km from (lat, lon) to the nearest point; a negative
// number when the file has no point.
double nearest_point_km(const RouticaFile &file, double latitude_deg, double longitude_deg);

} // namespace panelhost
