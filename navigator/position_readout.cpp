// position_readout.cpp - the own position, altitude and unit system.
//
// Reads host variables 71 (latitude, metres north of the equator), 72
// (longitude, 1/2^48 of a turn eastward), 73 (altitude, metres) and 335
// (unit system). Produces nav.latitude_min and nav.longitude_min (minutes of
// arc, north and east positive), nav.units, and the position page texts.
#include "nav_solution.h"

#include "module_imports.h"
#include "module_variables.h"
#include "text_field.h"

#include <cmath>

namespace {

constexpr double kMetresPerMinuteOfLatitude = 1852.175925953;
// 2^48 / 21600, cut after two decimals.
constexpr double kHostUnitsPerMinuteOfLongitude = 13031248921.78;
constexpr double kMinutesHalfTurn = 10800;
constexpr double kMinutesFullTurn = 21600;
// Minutes above this are shown as the next whole degree.
constexpr double kMinutesCarry = 59.99;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kLargestAltitudeShown = 99999;

// Writes "ddd:mm.mm H". The degrees are kept as a whole double and turned
// into an integer only for printing, so no value from the host can make
// the conversion or the carry overflow.
void format_angle(char *text, size_t capacity, double whole_degrees, double minutes,
                  const char *hemisphere)
{
    if (minutes > kMinutesCarry) {
        whole_degrees = whole_degrees + 1;
        minutes = 0;
    }
    format_text(text, capacity, "%3d:%05.2f%s", truncate_to_int32(whole_degrees), minutes,
                hemisphere);
}

} // namespace

char latitude_text[16] = " 00:00.00 N";
char longitude_text[16] = "000:00.00 E";
char altitude_text[24] = "alt: 0000";

void read_position()
{
    const PANELS *host = panel_host();
    host->lookup_var(&var_latitude);
    const double latitude_m = var_latitude.value;
    host->lookup_var(&var_longitude);
    const double longitude_units = var_longitude.value;
    host->lookup_var(&var_altitude);
    double altitude = var_altitude.value;
    host->lookup_var(&var_units);
    nav.units = truncate_to_int32(var_units.value);

    // Latitude: zero counts as north.
    const bool north = latitude_m >= 0;
    nav.latitude_min = latitude_m / kMetresPerMinuteOfLatitude;
    const double latitude_abs = std::fabs(nav.latitude_min);
    const double latitude_deg = std::trunc(latitude_abs / 60);
    format_angle(latitude_text, sizeof latitude_text, latitude_deg,
                 latitude_abs - 60 * latitude_deg, north ? " N" : " S");

    // Longitude: minutes over the full turn, west of 180 degrees negative.
    const double turn_min = longitude_units / kHostUnitsPerMinuteOfLongitude;
    nav.longitude_min = turn_min < kMinutesHalfTurn ? turn_min : turn_min - kMinutesFullTurn;
    double longitude_deg = std::trunc(turn_min / 60);
    double longitude_minutes = turn_min - 60 * longitude_deg;
    const char *east_west = " E";
    if (longitude_deg >= 180) {
        longitude_deg = 359 - longitude_deg;
        longitude_minutes = 60 - longitude_minutes;
        east_west = " W";
    }
    format_angle(longitude_text, sizeof longitude_text, longitude_deg, longitude_minutes,
                 east_west);

    // Altitude in feet for unit systems 0 and 1, metres otherwise.
    const bool feet = nav.units == 0 || nav.units == 1;
    if (feet)
        altitude = altitude / kMetresPerFoot;
    if (altitude > kLargestAltitudeShown)
        altitude = kLargestAltitudeShown;
    const char *suffix = feet ? " ft" : nav.units == 2 ? " m" : "";
    format_text(altitude_text, sizeof altitude_text, "    %5.0f%s", altitude, suffix);
}
