// flight_log.h - a real flight for tests: the fixes of an IGC log (read by
// the host's own IGC reader) and the great-circle figures the navigator's
// flat-earth ones are checked against.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct IgcFix {
    int seconds_of_day;   // UTC
    double latitude_min;  // north positive
    double longitude_min; // east positive
    bool valid;           // 'A' (a 3D fix), not 'V'
};

// The fixes of the IGC file at `path`, in time order, in minutes of arc;
// throws panelhost::IgcError when the file holds no flight.
std::vector<IgcFix> read_igc_fixes(const std::string &path);

// A turn point of a "ROUTICA.dat" file (attributes T, S, F or R), its name
// cut and padded to 12 characters as the unit lists it.
struct TurnPoint {
    std::string name;
    double latitude_min;
    double longitude_min;
};
std::vector<TurnPoint> read_turn_points(const std::string &dat);

// Great-circle distance (km, mean earth radius 6371 km) and initial course
// (degrees, 0 to below 360) between two positions in minutes of arc.
double great_circle_km(double lat1_min, double lon1_min, double lat2_min, double lon2_min);
double initial_bearing_deg(double lat1_min, double lon1_min, double lat2_min, double lon2_min);

// The smaller angle between two directions in degrees.
double angle_between(double a_deg, double b_deg);

} // namespace testsupport
