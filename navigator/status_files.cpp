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
// alone for this frame; the next frame tries again.
#include "status_files.h"

#include "nav_solution.h"
#include "navigator_state.h"
#include "text_field.h"
#include "waypoint_table.h"

#include "platform_files.h"

#include <cstring>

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

// One number line: the number cut to kNumberChars, then "\n".
void append_number_line(StatusText &text, const char *format, double value)
{
    char number[kNumberChars + 1];
    format_number(number, sizeof number, format, value);
    append(text, number);
    append(text, "\n");
}

} // namespace

void write_status_files()
{
    const Waypoint &target = point_record(navigator.target);
    const char *power_line = navigator.powered ? "1\n" : "0\n";

    static StatusText max_text;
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
    platform_file_replace(kMaxFile, max_text.bytes, max_text.length);

    static StatusText target_text;
    target_text.length = 0;
    append(target_text, power_line);
    append_number_line(target_text, "%014.8f", nav.target_latitude_min);
    append_number_line(target_text, "%014.8f", nav.target_longitude_min);
    append(target_text, target.name);
    append(target_text, "\n");
    platform_file_replace(kTargetFile, target_text.bytes, target_text.length);
}
