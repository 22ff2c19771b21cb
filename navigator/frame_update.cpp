// frame_update.cpp - the navigator's heartbeat.
//
// The unit has no timer of its own: the host calls frame_update once per
// panel frame as the update callback of the title line, the first element.
// Reads: the panel clock, `navigator` (powered, page, cursor, target). Has
// the status files written every frame; while powered, recomputes position,
// wind and the navigation figures every 2 whole seconds, keeps the
// proximity zone and the stopwatch, and writes the page texts.
#include "frame_update.h"

#include "gauge_elements.h"
#include "nav_solution.h"
#include "navigator_pages.h"
#include "navigator_state.h"
#include "page_texts.h"
#include "platform_clock.h"
#include "point_lists.h"
#include "status_files.h"
#include "text_field.h"

namespace {

constexpr int32_t kZoneFar = 0;
constexpr int32_t kZoneClose = 1;
constexpr int32_t kZoneArrival = 2;

// Position, wind and the solution to the point on the screen (which on
// pages 21 to 25 need not be the target). The task pages (26 and up) show
// no figures and recompute nothing, but the recompute time and the previous
// fix move on all the same, so that the next track and speed are taken
// over the interval that starts now.
void recompute(uint32_t now_ms)
{
    if (navigator.page < kPageTaskSelect) {
        if (navigator.page == kPageTurnDistance || navigator.page == kPageLandDistance) {
            // The list pages follow the aircraft: re-sort and re-pick the
            // entry under the cursor.
            build_distance_list();
            navigator.distance_index = select_by_distance(navigator.cursor);
        }
        read_position();
        read_wind();
        nav.bearing = solve_to_selected_point();
        nav.track = update_track_and_speed();
        update_course_arrow();
    }
    // Kept modulo 2^32: the state field is 32 bits wide, and the elapsed
    // time is taken as an unsigned difference, which stays right across
    // the wrap.
    navigator.last_update_ms = static_cast<int32_t>(now_ms);
    nav.prev_longitude_min = nav.longitude_min;
    nav.prev_latitude_min = nav.latitude_min;
}

// Zone of the point on the screen, from the distance of the last recompute.
void update_zone()
{
    navigator.previous_zone = navigator.zone;
    navigator.zone = kZoneFar;
    if (nav.distance_km < close_to_km)
        navigator.zone = kZoneClose;
    if (nav.distance_km < arrival_km)
        navigator.zone = kZoneArrival;
}

// The stopwatch changes state only when the point passes from the close-to
// ring into the arrival circle: ready -> running (at this target), running
// -> stopped (when it is the same target again). Only generate re-arms a
// stopped stopwatch.
void update_stopwatch()
{
    if (navigator.previous_zone != kZoneClose || navigator.zone != kZoneArrival)
        return;
    if (navigator.stopwatch_running == 1) {
        if (navigator.target == navigator.stopwatch_point) {
            navigator.stopwatch_armed = 0;
            navigator.stopwatch_running = 0;
        }
    } else if (navigator.stopwatch_armed == 1) {
        navigator.stopwatch_point = navigator.target;
        navigator.stopwatch_running = 1;
    }
}

} // namespace

double frame_update(void *source)
{
    write_status_files();

    if (navigator.powered == 0) {
        copy_text(title_line, "");
        show_text(title_line_element, title_line);
        return slot_value(source);
    }

    // Whole seconds since the last recompute, truncated.
    const uint32_t now_ms = static_cast<uint32_t>(platform_clock_ms());
    const uint32_t elapsed_ms = now_ms - static_cast<uint32_t>(navigator.last_update_ms);
    const uint32_t elapsed_s = elapsed_ms / 1000;
    nav.interval_s = static_cast<double>(elapsed_s);
    if (elapsed_s >= update_interval_s)
        recompute(now_ms);

    update_zone();
    update_stopwatch();
    write_page_texts();
    show_text(title_line_element, title_line);
    return slot_value(source);
}
