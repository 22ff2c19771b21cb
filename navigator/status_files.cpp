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
// Each file stays the same file, since readers may keep it open: its whole
// content is written with one write from the start, then the file is cut
// to that length, so a reader never finds it empty; a new file appears
// only once its content is whole. A file that cannot be opened or written,
// or is not a regular file, is left alone for this frame; the next frame
// tries again.
#include "status_files.h"

#include "nav_solution.h"
#include "navigator_state.h"
#include "text_field.h"
#include "waypoint_table.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Writes all of `text` at the start of `fd`; true when every byte went in.
bool write_whole(int fd, const StatusText &text)
{
    size_t written = 0;
    while (written < text.length) {
        const ssize_t n = pwrite(fd, text.bytes + written, text.length - written,
                                 static_cast<off_t>(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// The size of the open file if it is a regular file, else -1.
off_t regular_file_size(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
}

// Takes the room a longer record needs before any byte is written, so that
// a full disk refuses the frame while the earlier record is still whole. A
// file system that cannot reserve room is written all the same.
bool make_room(int fd, off_t size, size_t length)
{
    if (static_cast<off_t>(length) <= size)
        return true;
    int status;
    while ((status = fallocate(fd, 0, size, static_cast<off_t>(length) - size)) != 0 && errno == EINTR) {
    }
    return status == 0 || errno == EOPNOTSUPP || errno == ENOSYS;
}

// A file that does not exist yet appears only with its whole content: it
// is written under a temporary name and linked to its own name once the
// write has succeeded. Linking never replaces a file that appeared
// meanwhile; this frame then leaves it alone.
void create_file(const char *name, const StatusText &text)
{
    char temporary[64];
    snprintf(temporary, sizeof temporary, "%s.%ld.new", name, static_cast<long>(getpid()));
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const bool whole = regular_file_size(fd) >= 0 && write_whole(fd, text);
    close(fd);
    if (whole)
        link(temporary, name);
    unlink(temporary);
}

// Replaces the content of `name` by `text` in place, or creates it. Only a
// regular file is written: a folder, a pipe or a device counts as
// unwritable, and is skipped this frame without waiting on it.
void rewrite_file(const char *name, const StatusText &text)
{
    const int fd = open(name, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            create_file(name, text);
        return;
    }
    // Cut only after the whole content is in: a failed write leaves the
    // previous content whole rather than a mixture cut short.
    const off_t size = regular_file_size(fd);
    if (size >= 0 && make_room(fd, size, text.length) && write_whole(fd, text)) {
        while (ftruncate(fd, static_cast<off_t>(text.length)) < 0 && errno == EINTR) {
        }
    }
    close(fd);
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
    rewrite_file(kMaxFile, max_text);

    static StatusText target_text;
    target_text.length = 0;
    append(target_text, power_line);
    append_number_line(target_text, "%014.8f", nav.target_latitude_min);
    append_number_line(target_text, "%014.8f", nav.target_longitude_min);
    append(target_text, target.name);
    append(target_text, "\n");
    rewrite_file(kTargetFile, target_text);
}
