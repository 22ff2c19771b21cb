// waypoint_database.cpp - the waypoint tables and their loader.
//
// Reads "ROUTICA.dat" from the current directory at every power-on: one
// record per line, seven comma-separated fields kept as fixed-width,
// space-padded texts. Produces `waypoints` (points, tasks, the sorted turn
// point name list) and copies single points into `selected_point`.
#include "waypoint_table.h"

#include "text_field.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char kDatabaseFile[] = "ROUTICA.dat";

// A line is read in pieces of at most this many characters (line feed
// included); only the piece holding the line feed becomes a record.
constexpr size_t kPieceChars = 511;

constexpr double kMetresPerFoot = 0.3048;

template <size_t N>
constexpr void set_constant_text(char (&dst)[N], const char *src)
{
    size_t i = 0;
    for (; src[i] != '\0' && i + 1 < N; ++i)
        dst[i] = src[i];
    for (; i < N; ++i)
        dst[i] = '\0';
}

// Before the first power-on every record holds placeholder texts of its
// field widths: no code, the zero meridian on the equator, 0 metres, blank
// attributes, name and comment. The status files report this record until
// the unit is switched on.
constexpr Waypoint placeholder_waypoint()
{
    Waypoint w{};
    set_constant_text(w.code, "    ");
    set_constant_text(w.latitude, "00:00.000N  ");
    set_constant_text(w.longitude, "000:00.000E ");
    set_constant_text(w.elevation, "0M    ");
    set_constant_text(w.attributes, "         ");
    set_constant_text(w.name, "            ");
    set_constant_text(w.comment, "            ");
    set_constant_text(w.distance_key, "");
    return w;
}

constexpr WaypointTable initial_table()
{
    WaypointTable table{};
    for (Waypoint &point : table.points)
        point = placeholder_waypoint();
    for (auto &entry : table.name_list)
        set_constant_text(entry, kNameFiller);
    return table;
}

constexpr SelectedPoint initial_selected_point()
{
    const Waypoint w = placeholder_waypoint();
    SelectedPoint s{};
    set_constant_text(s.latitude, w.latitude);
    set_constant_text(s.longitude, w.longitude);
    set_constant_text(s.elevation, w.elevation);
    set_constant_text(s.attributes, w.attributes);
    set_constant_text(s.name, w.name);
    set_constant_text(s.comment, w.comment);
    return s;
}

// The record that an index outside the table names: all texts empty.
const Waypoint empty_waypoint{};

// Stores `length` characters of `field` into the fixed text `dst` of
// `width` characters: cut to the width, padded with spaces to it.
template <size_t N>
void store_field(char (&dst)[N], const char *field, size_t length)
{
    constexpr size_t width = N - 1;
    const size_t used = length < width ? length : width;
    memcpy(dst, field, used);
    memset(dst + used, ' ', width - used);
    dst[width] = '\0';
}

// An elevation in feet ("F" anywhere in its 6 characters) becomes whole
// metres followed by "M", padded to 6 again: 1200F is stored as "366M  ".
void convert_feet_to_metres(char (&elevation)[6 + 1])
{
    if (!contains_text(elevation, "F"))
        return;
    const double metres = leading_number(elevation, 6) * kMetresPerFoot;
    char whole_metres[32];
    format_text(whole_metres, sizeof whole_metres, "%0.0fM", metres);
    format_text(elevation, sizeof elevation, "%-6s", whole_metres);
}

// Fills `point` from one record line (without its line feed). Field n is
// the text between the (n-1)-th and the n-th comma; missing fields are
// empty and text after the seventh field is ignored.
void store_record(Waypoint &point, const char *line, size_t length)
{
    const char *fields[7] = {};
    size_t lengths[7] = {};
    size_t field = 0;
    size_t start = 0;
    for (size_t i = 0; i <= length && field < 7; ++i) {
        if (i == length || line[i] == ',') {
            fields[field] = line + start;
            lengths[field] = i - start;
            ++field;
            start = i + 1;
        }
    }
    static const char nothing[] = "";
    for (size_t f = field; f < 7; ++f)
        fields[f] = nothing;

    store_field(point.code, fields[0], lengths[0]);
    store_field(point.latitude, fields[1], lengths[1]);
    store_field(point.longitude, fields[2], lengths[2]);
    store_field(point.elevation, fields[3], lengths[3]);
    store_field(point.attributes, fields[4], lengths[4]);
    store_field(point.name, fields[5], lengths[5]);
    store_field(point.comment, fields[6], lengths[6]);
    convert_feet_to_metres(point.elevation);
}

// Splits the bytes of the file into record lines as a text-mode read
// does: a carriage return right before a line feed is dropped, lines come
// in pieces of at most kPieceChars characters, and only a piece ending in
// a line feed is a record. Once `points` holds kMaxPoints records the rest
// is ignored.
class RecordSplitter {
public:
    bool full() const { return waypoints.point_count >= kMaxPoints; }

    void feed(const char *bytes, size_t size)
    {
        for (size_t i = 0; i < size && !full(); ++i) {
            const char c = bytes[i];
            if (held_carriage_return_) {
                held_carriage_return_ = false;
                if (c == '\n') {
                    take('\n');
                    continue;
                }
                take('\r');
                if (full())
                    return;
            }
            if (c == '\r')
                held_carriage_return_ = true;
            else
                take(c);
        }
    }

private:
    void take(char c)
    {
        piece_[piece_length_++] = c;
        if (c == '\n') {
            // A NUL inside the line ends its text, as for any C string.
            const size_t length = strnlen(piece_, piece_length_ - 1);
            store_record(waypoints.points[waypoints.point_count], piece_, length);
            ++waypoints.point_count;
            piece_length_ = 0;
        } else if (piece_length_ == kPieceChars) {
            piece_length_ = 0; // a leading piece of an overlong line
        }
    }

    char piece_[kPieceChars + 1] = {};
    size_t piece_length_ = 0;
    bool held_carriage_return_ = false;
};

// Reads the records of an open regular file, no further than the size it
// had when opened (a file that keeps growing cannot hold the load up). A
// read error ends the file where it happened.
void read_records(int fd, off_t size)
{
    static char chunk[4096];
    RecordSplitter splitter;
    uint64_t left = static_cast<uint64_t>(size);
    while (left > 0 && !splitter.full()) {
        const size_t want = left < sizeof chunk ? static_cast<size_t>(left) : sizeof chunk;
        const ssize_t got = read(fd, chunk, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        splitter.feed(chunk, static_cast<size_t>(got));
        left -= static_cast<uint64_t>(got);
    }
}

// Opens "ROUTICA.dat" for reading if it is a regular file; anything else
// (a folder, a pipe, a device that never ends) counts as no file, since
// the panel must never wait on it. Returns the descriptor and its size, or
// -1.
int open_database(off_t &size)
{
    const int fd = open(kDatabaseFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

// The turn point name list and the task table, from the loaded points.
void build_lists()
{
    // Turn points by name, in file order; no more than the list holds.
    for (int32_t i = 0; i < waypoints.point_count && waypoints.name_count < kListEntries; ++i) {
        if (is_turn_point(waypoints.points[i].attributes))
            copy_text(waypoints.name_list[waypoints.name_count++], waypoints.points[i].name);
    }
    // All entries, fillers included: a name that sorts after the filler
    // ends up behind it.
    sort_text_rows(waypoints.name_list, kListEntries);

    // Task lines stay ordinary points and also fill the task table, in file
    // order; no more than the table holds.
    int32_t task_count = 0;
    for (int32_t i = 0; i < waypoints.point_count && task_count < kMaxTasks; ++i) {
        const Waypoint &point = waypoints.points[i];
        if (!contains_text(point.code, "A"))
            continue;
        TaskEntry &task = waypoints.tasks[task_count++];
        copy_text(task.code, point.code);
        copy_text(task.point_code, point.latitude);
        copy_text(task.leg_distance, point.longitude);
    }
}

} // namespace

constinit WaypointTable waypoints = initial_table();
constinit SelectedPoint selected_point = initial_selected_point();

bool is_turn_point(const char *attributes)
{
    return strpbrk(attributes, "TSFR") != nullptr;
}

bool is_landable(const char *attributes)
{
    return strpbrk(attributes, "ALMW") != nullptr;
}

void reset_waypoint_tables()
{
    memset(waypoints.points, 0, sizeof waypoints.points);
    memset(waypoints.tasks, 0, sizeof waypoints.tasks);
    for (auto &entry : waypoints.name_list)
        copy_text(entry, kNameFiller);
    memset(waypoints.distance_list, 0, sizeof waypoints.distance_list);
    waypoints.point_count = 0;
    waypoints.name_count = 0;
}

void load_waypoint_database()
{
    waypoints.point_count = 0;
    waypoints.name_count = 0;
    off_t size = 0;
    const int fd = open_database(size);
    if (fd >= 0) {
        read_records(fd, size);
        close(fd);
    }
    build_lists();
}

void load_waypoint_bytes(const char *bytes, size_t size)
{
    waypoints.point_count = 0;
    waypoints.name_count = 0;
    RecordSplitter splitter;
    splitter.feed(bytes, size);
    build_lists();
}

const Waypoint &point_record(int32_t index)
{
    if (index < 0 || index >= kPointSlots)
        return empty_waypoint;
    return waypoints.points[index];
}

int32_t select_point(int32_t index)
{
    const Waypoint &point = point_record(index);
    copy_text(selected_point.latitude, point.latitude);
    copy_text(selected_point.longitude, point.longitude);
    copy_text(selected_point.elevation, point.elevation);
    copy_text(selected_point.attributes, point.attributes);
    copy_text(selected_point.name, point.name);
    copy_text(selected_point.comment, point.comment);
    return index;
}
