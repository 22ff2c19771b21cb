// point_lists.cpp - picking a point by name or by distance, and looking up
// the turn points of a task.
//
// Reads the waypoint tables, the own position (through read_position) and
// the page and task fields of `navigator`. Produces the distance list and
// the points' distance keys, selected_point, task_point_index, second_line
// and, for the task selection pages, distance_text.
#include "point_lists.h"

#include "nav_solution.h"
#include "navigator_state.h"
#include "text_field.h"
#include "waypoint_table.h"

#include <cstring>

namespace {

constexpr const char kTaskLetters[] = "ABCDEFGHIJ";
constexpr int32_t kTaskLetterCount = 10;
// Added to a distance whose key is already listed, so that both points
// keep an entry of their own.
constexpr double kTieBreakKm = 0.01;
constexpr double kKmPerNauticalMile = 1.852;

// The lookup code of turn point `number` of the chosen task: its letter
// followed by the number ("B3", "A10"). False for a task letter outside
// the ten letters, which no entry serves.
bool task_lookup_code(char *code, size_t capacity, int64_t number)
{
    if (navigator.task_letter < 0 || navigator.task_letter >= kTaskLetterCount)
        return false;
    format_text(code, capacity, "%c%1lld", kTaskLetters[navigator.task_letter],
                static_cast<long long>(number));
    return true;
}

// The first point whose code contains `point_code`, or -1.
int32_t find_point_by_code(const char *point_code)
{
    for (int32_t j = 0; j < waypoints.point_count; ++j) {
        if (contains_text(waypoints.points[j].code, point_code))
            return j;
    }
    return -1;
}

bool qualifies_for_page(const Waypoint &point)
{
    if (navigator.page == 24)
        return is_turn_point(point.attributes);
    if (navigator.page == 25)
        return is_landable(point.attributes);
    return false;
}

} // namespace

int32_t select_by_name(int32_t position)
{
    if (position < 0 || position >= kListEntries)
        return waypoints.point_count;
    const char *name = waypoints.name_list[position];
    for (int32_t i = 0; i < waypoints.point_count; ++i) {
        if (contains_text(waypoints.points[i].name, name))
            return select_point(i);
    }
    return waypoints.point_count;
}

void build_distance_list()
{
    read_position();
    int32_t count = 0;
    for (int32_t j = 0; j < waypoints.point_count; ++j) {
        Waypoint &point = waypoints.points[j];
        if (!qualifies_for_page(point))
            continue;
        // The list is full: later points are not listed and keep their keys.
        if (count >= kListEntries)
            break;
        select_point(j);
        nav.bearing = solve_to_selected_point();

        char key[kDistanceKeyChars + 1];
        format_number(key, sizeof key, "%12.8f", nav.distance_km);
        // Each entry is compared once, in list order; a key changed at
        // entry k is compared only with the entries after k.
        for (int32_t k = 0; k < count; ++k) {
            if (strcmp(waypoints.distance_list[k], key) == 0) {
                nav.distance_km = nav.distance_km + kTieBreakKm;
                format_number(key, sizeof key, "%12.8f", nav.distance_km);
            }
        }
        copy_text(point.distance_key, key);
        copy_text(waypoints.distance_list[count], key);
        ++count;
    }
    waypoints.distance_count = count;
    sort_text_rows(waypoints.distance_list, count);
}

int32_t select_by_distance(int32_t position)
{
    int32_t i = waypoints.point_count;
    if (position >= 0 && position < kListEntries) {
        const char *key = waypoints.distance_list[position];
        for (int32_t j = 0; j < waypoints.point_count; ++j) {
            if (strcmp(waypoints.points[j].distance_key, key) == 0) {
                i = j;
                break;
            }
        }
    }
    return select_point(i);
}

void next_task_point()
{
    char code[16];
    if (!task_lookup_code(code, sizeof code, navigator.task_point)) {
        navigator.task_point_index = kNoPoint;
        return;
    }
    for (const TaskEntry &entry : waypoints.tasks) {
        if (!contains_text(entry.code, code)) {
            navigator.task_point_index = kNoPoint;
            continue;
        }
        const int32_t j = find_point_by_code(entry.point_code);
        if (j >= 0) {
            copy_text(second_line, waypoints.points[j].name);
            navigator.task_point_index = j;
        }
        return;
    }
}

void show_task_point()
{
    // The selection pages count from 1 for the task's turn point 0.
    const int64_t number = navigator.task_point == 0 ? 0 : int64_t{navigator.task_point} - 1;
    char code[24];
    if (!task_lookup_code(code, sizeof code, number)) {
        copy_text(second_line, "");
        copy_text(distance_text, "");
        return;
    }
    for (const TaskEntry &entry : waypoints.tasks) {
        if (!contains_text(entry.code, code)) {
            copy_text(second_line, "");
            copy_text(distance_text, "");
            continue;
        }
        double leg_km = leading_number(entry.leg_distance, sizeof entry.leg_distance);
        if (navigator.task_point == 1)
            leg_km = 0; // the start has no leg
        double leg = leg_km;
        if (nav.units == 0)
            leg = leg / kKmPerNauticalMile;
        format_number(distance_text, sizeof distance_text, "%5.1f", leg);
        const int32_t j = find_point_by_code(entry.point_code);
        if (j >= 0) {
            copy_text(second_line, waypoints.points[j].name);
            navigator.task_point_index = j;
        }
        return;
    }
}
