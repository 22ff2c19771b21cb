// status_files.cpp - "ROUTICA.MAX" and "ROUTICA.TGT" in the current
// directory, rewritten every frame for other programs.
//
// Reads `navigator` (power, target, stopwatch), the target record and nav;
// solves the leg to the target on the way. "ROUTICA.MAX" holds the power
// state, the target's elevation (m), distance (km) and bearing (deg), the
// track (deg), the ground speed (km/h) and the stopwatch state;
// "ROUTICA.TGT" the power state, the target's latitude and longitude
// (minutes, north and east positive) and its name.
//
// Each file is replaced whole (written beside it, then renamed into
// place), so a reader opening it finds one whole record, the earlier or the
// new one, never a cut or padded mixture, even after a crash. A file that
// cannot be written, or is a link, a folder, a pipe or a device, is left
// alone for this frame; the next frame tries again. A replace costs a new
// file each time, so a frame whose record is the one the file still holds
// (the same bytes in the very file this writer put there, untouched since)
// writes nothing: most frames, as the figures change every few seconds.
// Nor are the records built anew while everything they are made of is
// bit for bit what it was: the same inputs give the same bytes.
#include "status_files.h"

#include "nav_solution.h"
#include "navigator_state.h"
#include "text_field.h"
#include "waypoint_table.h"

#include "platform_files.h"

#include <cstring>
#include <sys/stat.h>

namespace {

constexpr const char kMaxFile[] = "ROUTICA.MAX";
constexpr const char kTargetFile[] = "ROUTICA.TGT";

// Room for one formatted number; a number that does not fit (only an
// absurd host value produces one) is cut, and its line still ends.
constexpr size_t kNumberChars = 32;

// A file's content, built line by line and never longer than its storage.
struct StatusText {
    char bytes[256];
    size_t length;
};

void append(StatusText &text, const char *part)
{
    const size_t room = sizeof text.bytes - text.length;
    const size_t part_length = strnlen(part, room);
    memcpy(text.bytes + text.length, part, part_length);
    text.length += part_length;
}

// The record this writer last put in place, and the file it went into.
struct WrittenRecord {
    StatusText text;
    bool valid;
    struct stat file;
};

bool same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

void replace_unless_held(const char *name, const StatusText &text, WrittenRecord &last)
{
    struct stat now;
    const bool exists = lstat(name, &now) == 0;
    if (last.valid && exists && last.text.length == text.length &&
        memcmp(last.text.bytes, text.bytes, text.length) == 0 && same_file(last.file, now))
        return;
    last.valid = platform_file_replace(name, text.bytes, text.length) == 0 && lstat(name, &last.file) == 0;
    if (last.valid)
        last.text = text;
}

// One number line: the number cut to kNumberChars, then "\n".
void append_number_line(StatusText &text, const char *format, double value)
{
    char number[kNumberChars + 1];
    format_number(number, sizeof number, format, value);
    append(text, number);
    append(text, "\n");
}

// Both records from the target and nav; works out the leg to the target
// on the way.
void build_records(const Waypoint &target, StatusText &max_text, StatusText &target_text)
{
    const char *power_line = navigator.powered ? "1\n" : "0\n";
    max_text.length = 0;
    append(max_text, power_line);
    append_number_line(max_text, "%06.1f",
                       leading_number(target.elevation, sizeof target.elevation));
    solve_to_target();
    append_number_line(max_text, "%08.3f", nav.target_distance_km);
    append_number_line(max_text, "%08.3f", nav.target_bearing);
    append_number_line(max_text, "%08.3f", nav.track);
    append_number_line(max_text, "%08.3f", nav.ground_speed_kmh);
    append(max_text, navigator.stopwatch_running ? "stopwatch aan" : "stopwatch uit");

    target_text.length = 0;
    append(target_text, power_line);
    append_number_line(target_text, "%014.8f", nav.target_latitude_min);
    append_number_line(target_text, "%014.8f", nav.target_longitude_min);
    append(target_text, target.name);
    append(target_text, "\n");
}

// Everything the two records are made of, and the leg to the target that
// building them worked out (kept in nav for others to read: when something
// else has changed it, it is worked out again).
struct RecordInputs {
    Waypoint target;
    double latitude_min;
    double longitude_min;
    double track;
    double ground_speed_kmh;
    int32_t powered;
    int32_t stopwatch_running;
    double target_latitude_min;
    double target_longitude_min;
    double target_distance_km;
    double target_bearing;
};

RecordInputs inputs_now(const Waypoint &target)
{
    return {target,
            nav.latitude_min,
            nav.longitude_min,
            nav.track,
            nav.ground_speed_kmh,
            navigator.powered,
            navigator.stopwatch_running,
            nav.target_latitude_min,
            nav.target_longitude_min,
            nav.target_distance_km,
            nav.target_bearing};
}

// Field by field and bit for bit, so that a value that only compares equal
// (0 and -0, a NaN) counts as a change.
template <typename T>
bool same_bits(const T &a, const T &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

bool same_inputs(const RecordInputs &a, const RecordInputs &b)
{
    return same_bits(a.target, b.target) && same_bits(a.latitude_min, b.latitude_min) &&
           same_bits(a.longitude_min, b.longitude_min) && same_bits(a.track, b.track) &&
           same_bits(a.ground_speed_kmh, b.ground_speed_kmh) && a.powered == b.powered &&
           a.stopwatch_running == b.stopwatch_running &&
           same_bits(a.target_latitude_min, b.target_latitude_min) &&
           same_bits(a.target_longitude_min, b.target_longitude_min) &&
           same_bits(a.target_distance_km, b.target_distance_km) && same_bits(a.target_bearing, b.target_bearing);
}

} // namespace

void write_status_files()
{
    const Waypoint &target = point_record(navigator.target);
    static StatusText max_text;
    static StatusText target_text;
    static RecordInputs built_from;
    static bool built;
    if (!built || !same_inputs(inputs_now(target), built_from)) {
        build_records(target, max_text, target_text);
        // After building: the leg to the target it worked out is an input.
        built_from = inputs_now(target);
        built = true;
    }
    static WrittenRecord max_written;
    replace_unless_held(kMaxFile, max_text, max_written);
    static WrittenRecord target_written;
    replace_unless_held(kTargetFile, target_text, target_written);
}
