// nav_solution.cpp - distance, bearing, track, ground speed, course arrow
// and wind.
//
// Reads the own position in nav (minutes of arc), the coordinate texts of
// selected_point and of the target record, and host variables 343 (wind
// speed, knots) and 344 (wind direction, degrees). Produces the rest of
// nav (kilometres, km/h, degrees) and the value texts of the screen. All
// geometry is flat earth around the mean latitude of the two positions.
#include "nav_solution.h"

#include "module_imports.h"
#include "module_variables.h"
#include "navigator_state.h"
#include "text_field.h"
#include "waypoint_table.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kKmPerDegreeLongitudeAtEquator = 111.321;
constexpr double kKmPerDegreeLatitude = 111.15;
// Minutes per second of arc, as the unit has always used it.
constexpr double kMinutesPerSecond = 0.0166667;
constexpr double kKmPerNauticalMile = 1.852;
constexpr double kKmhPerKnot = 1.852;
constexpr double kLargestDistanceShown = 999.9;
constexpr double kSecondsPerHour = 3600;

// Where the parts of a coordinate text sit (positions from 0).
struct CoordinateLayout {
    size_t degree_chars;     // degrees in positions 0 .. degree_chars - 1
    size_t minutes_at;       // first minute digit
    const char *positive;    // hemisphere letter of positive values
};
constexpr CoordinateLayout kLatitudeLayout = {2, 3, "N"};
constexpr CoordinateLayout kLongitudeLayout = {3, 4, "E"};

// How the minutes form of a text is recognised.
enum class MinutesForm {
    dot_anywhere,        // decimal when the text holds a "." anywhere
    dot_after_minutes,   // decimal when a "." follows the two minute digits
};

// The number in `chars` characters of `text` from `position`; 0 when the
// text is shorter than that.
double number_at(const char *text, size_t position, size_t chars)
{
    if (position >= strlen(text))
        return 0.0;
    return leading_number(text + position, chars);
}

// A latitude or longitude text in signed minutes of arc.
double coordinate_minutes(const char *text, const CoordinateLayout &layout, MinutesForm form)
{
    const double degrees = number_at(text, 0, layout.degree_chars);
    const size_t dot_at = layout.minutes_at + 2;
    const bool decimal = form == MinutesForm::dot_anywhere
                             ? contains_text(text, ".")
                             : dot_at < strlen(text) && text[dot_at] == '.';
    double minutes;
    if (decimal) {
        minutes = number_at(text, layout.minutes_at, 6);
    } else {
        minutes = number_at(text, layout.minutes_at, 2) +
                  kMinutesPerSecond * number_at(text, layout.minutes_at + 3, 2);
    }
    const double value = 60 * degrees + minutes;
    return contains_text(text, layout.positive) ? value : -value;
}

struct Leg {
    double distance_km;
    double direction_deg;  // clockwise from true north, 0 to 360
};

// Flat-earth leg from A to B, positions in minutes. The longitude
// difference is not wrapped at the 180 degree meridian.
Leg flat_earth_leg(double from_latitude_min, double from_longitude_min, double to_latitude_min,
                   double to_longitude_min)
{
    const double from_latitude = from_latitude_min / 60;
    const double from_longitude = from_longitude_min / 60;
    const double to_latitude = to_latitude_min / 60;
    const double to_longitude = to_longitude_min / 60;
    const double mean_latitude = from_latitude + (to_latitude - from_latitude) / 2;
    const double phi = 2 * kPi / 360 * mean_latitude;
    const double east_km =
        std::cos(phi) * (to_longitude - from_longitude) * kKmPerDegreeLongitudeAtEquator;
    const double north_km = (to_latitude - from_latitude) * kKmPerDegreeLatitude;
    Leg leg;
    leg.distance_km = std::sqrt(east_km * east_km + north_km * north_km);
    leg.direction_deg = std::atan2(east_km, north_km) * 360 / (2 * kPi);
    if (leg.direction_deg < 0)
        leg.direction_deg += 360;
    return leg;
}

} // namespace

NavSolution nav;

char distance_text[16] = "000.0";
char bearing_text[16] = "000";
char track_text[16] = "000";
char wind_speed_text[16] = "0000";
char wind_direction_text[16] = "0000";

double solve_to_selected_point()
{
    const double longitude_min =
        coordinate_minutes(selected_point.longitude, kLongitudeLayout, MinutesForm::dot_anywhere);
    const double latitude_min =
        coordinate_minutes(selected_point.latitude, kLatitudeLayout, MinutesForm::dot_anywhere);
    const Leg leg = flat_earth_leg(nav.latitude_min, nav.longitude_min, latitude_min, longitude_min);
    nav.distance_km = leg.distance_km;
    nav.bearing = leg.direction_deg;

    double shown = nav.distance_km;
    if (nav.units == 0)
        shown = shown / kKmPerNauticalMile;
    if (shown > kLargestDistanceShown)
        shown = kLargestDistanceShown;
    format_number(distance_text, sizeof distance_text, "%5.1f", shown);
    format_number(bearing_text, sizeof bearing_text, "%03.0f", nav.bearing);
    return nav.bearing;
}

void solve_to_target()
{
    const Waypoint &target = point_record(navigator.target);
    nav.target_longitude_min =
        coordinate_minutes(target.longitude, kLongitudeLayout, MinutesForm::dot_after_minutes);
    nav.target_latitude_min =
        coordinate_minutes(target.latitude, kLatitudeLayout, MinutesForm::dot_after_minutes);
    const Leg leg = flat_earth_leg(nav.latitude_min, nav.longitude_min, nav.target_latitude_min,
                                   nav.target_longitude_min);
    nav.target_distance_km = leg.distance_km;
    nav.target_bearing = leg.direction_deg;
}

double update_track_and_speed()
{
    const Leg leg = flat_earth_leg(nav.prev_latitude_min, nav.prev_longitude_min,
                                   nav.latitude_min, nav.longitude_min);
    nav.moved_km = leg.distance_km;
    nav.track = leg.direction_deg;
    format_number(track_text, sizeof track_text, "%03.0f", nav.track);
    // interval_s is whole seconds, so a fraction of a second makes the
    // speed read high.
    nav.ground_speed_kmh = kSecondsPerHour / nav.interval_s * nav.moved_km;
    return nav.track;
}

void update_course_arrow()
{
    // Positive: the point lies to the left of the track.
    int64_t delta = static_cast<int64_t>(truncate_to_int32(nav.track)) -
                    truncate_to_int32(nav.bearing);
    if (delta < -180)
        delta += 360;
    if (delta > 180)
        delta -= 360;

    if (delta > 25)
        nav.course_arrow = 1;
    else if (delta >= 16)
        nav.course_arrow = 2;
    else if (delta >= 11)
        nav.course_arrow = 3;
    else if (delta >= 6)
        nav.course_arrow = 4;
    else if (delta >= -5)
        nav.course_arrow = 5;
    else if (delta >= -10)
        nav.course_arrow = 6;
    else if (delta >= -15)
        nav.course_arrow = 7;
    else if (delta >= -25)
        nav.course_arrow = 8;
    else
        nav.course_arrow = 9;
}

void read_wind()
{
    const PANELS *host = panel_host();
    host->lookup_var(&var_wind_speed);
    double speed = var_wind_speed.value;
    host->lookup_var(&var_wind_direction);
    const double direction_deg = var_wind_direction.value;
    // Knots in unit system 0, km/h in every other (as the distances).
    if (nav.units != 0)
        speed = speed * kKmhPerKnot;
    format_number(wind_speed_text, sizeof wind_speed_text, "%4.0f", speed);
    format_number(wind_direction_text, sizeof wind_direction_text, "%4.0f", direction_deg);
}
