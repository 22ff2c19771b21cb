// nav_solution.h - own position, wind, and the navigation figures to the
// point on the screen and to the target, with their screen texts.
#pragma once

#include <cstdint>

struct NavSolution {
    double latitude_min = 0;        // own position, minutes, north positive
    double longitude_min = 0;       // minutes, east positive
    int32_t units = 0;              // host unit system 0, 1, 2
    double prev_latitude_min = 0;
    double prev_longitude_min = 0;
    double interval_s = 0;          // whole seconds since the previous recompute
    double distance_km = 0;         // to selected_point
    double bearing = 0;
    double track = 0;
    double moved_km = 0;
    double ground_speed_kmh = 0;
    double target_latitude_min = 0;
    double target_longitude_min = 0;
    double target_distance_km = 0;
    double target_bearing = 0;
    int32_t course_arrow = 5;       // arrow picture 0..9
};

extern NavSolution nav;

// Screen texts, each with room for its longest bounded form.
extern char latitude_text[16];
extern char longitude_text[16];
extern char altitude_text[24];
extern char distance_text[16];
extern char bearing_text[16];
extern char track_text[16];
extern char wind_speed_text[16];
extern char wind_direction_text[16];

// Own position, units and the position texts, from host variables 71, 72,
// 73 and 335 (read in that order).
void read_position();
// Wind texts from host variables 343 and 344 (in that order).
void read_wind();
// Distance and bearing to selected_point, with their texts; returns the
// bearing (also stored in nav.bearing).
double solve_to_selected_point();
// Coordinates, distance and bearing of the target record.
void solve_to_target();
// Moved distance, ground speed and track text from the previous fix to the
// own position over nav.interval_s; returns the track (also stored in
// nav.track).
double update_track_and_speed();
// Course arrow picture from nav.track and nav.bearing.
void update_course_arrow();
