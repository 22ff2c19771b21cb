// waypoint_table.h - the waypoint database read from "ROUTICA.dat": points,
// tasks, the sorted turn point name list, and the point on the screen.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kMaxPoints = 355;      // records loaded at most
constexpr int kPointSlots = kMaxPoints + 1; // the record after the last loaded one stays empty
constexpr int kMaxTasks = 100;
constexpr int kListEntries = 256;
// Filler of the name list entries that hold no turn point name.
constexpr const char kNameFiller[] = "ZZZZZZZZZZZZ";
// A distance key is "%12.8f" of kilometres: 12 characters below 1000 km and
// longer from there on; it is stored whole up to this size.
constexpr int kDistanceKeyChars = 24;

// Field texts: fixed width, space-padded, NUL-terminated.
struct Waypoint {
    char code[4 + 1];
    char latitude[12 + 1];
    char longitude[12 + 1];
    char elevation[6 + 1];
    char attributes[9 + 1];
    char name[12 + 1];
    char comment[12 + 1];
    char distance_key[kDistanceKeyChars + 1];
};

struct TaskEntry {
    char code[4 + 1];
    char point_code[4 + 1];
    char leg_distance[12 + 1];
};

struct WaypointTable {
    Waypoint points[kPointSlots];
    int32_t point_count;
    TaskEntry tasks[kMaxTasks];
    char name_list[kListEntries][12 + 1];
    int32_t name_count;
    char distance_list[kListEntries][kDistanceKeyChars + 1];
    int32_t distance_count;
};

struct SelectedPoint {
    char latitude[12 + 1];
    char longitude[12 + 1];
    char elevation[6 + 1];
    char attributes[9 + 1];
    char name[12 + 1];
    char comment[12 + 1];
};

extern WaypointTable waypoints;
extern SelectedPoint selected_point;

void reset_waypoint_tables();
// Loads "ROUTICA.dat" from the current directory; a file that is missing,
// unreadable or not a regular file loads as empty.
void load_waypoint_database();
// The same load from the bytes of a file held in memory.
void load_waypoint_bytes(const char *bytes, size_t size);
// Copies point `index` into selected_point (not its code and distance
// key). An index outside `points` selects an empty record, as the record
// after the last loaded one is. Returns `index` unchanged.
int32_t select_point(int32_t index);

// The `points` record with `index`; an index outside the table names the
// empty record. Every reader of a record by index goes through this.
const Waypoint &point_record(int32_t index);

// Attribute classes.
bool is_turn_point(const char *attributes);  // T, S, F or R
bool is_landable(const char *attributes);    // A, L, M or W
