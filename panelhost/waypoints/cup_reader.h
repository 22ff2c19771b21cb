// cup_reader.h - SeeYou's CUP waypoint files, the format pilots get their
// turn points in. A header line (name,code,country,lat,lon,elev,style,...)
// and then one waypoint a line, comma-separated, a field in double quotes
// where it holds commas (a doubled quote inside is one quote):
//   "Wasserkuppe, Hang",WASS,DE,5029.970N,00957.200E,901.0m,4,...
// lat DDMM.mmmN/S, lon DDDMM.mmmE/W, elevation in m or ft (a bare number
// is metres), style a number (2, 4, 5 airfields, 3 an outlanding). After a
// line "-----Related Tasks-----" come the tasks: a description, then the
// waypoint names of takeoff, start, turn points, finish and landing; the
// task's option and observation-zone lines (Options, ObsZone=, STARTS=...)
// follow it.
//
// Line ends may be LF, CR LF or a lone CR (old Mac editors). A point
// without an elevation is read at 0 m with a warning.
//
// A line that cannot be read is reported as "FILE:LINE: message" on the
// warnings stream and skipped; lines are cut at kMaxLineBytes and a file
// holds at most kMaxPoints points and kMaxTasks tasks, the rest counted.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace panelhost {

struct CupPoint {
    std::string name, code, description;
    std::string runway_length, frequency; // as the file writes them ("1200m", "123.500"); may be empty
    double latitude_deg = 0, longitude_deg = 0; // north and east positive
    double elevation_m = 0;
    int style = 0;
    int line = 0;
    bool outlanding() const { return style == 3; }
    // An airfield by its style, or a point of any other style that has a
    // runway length or a frequency: pilots' files leave many airfields at
    // style 0 ("unknown") or 1 with those filled in.
    bool airfield() const
    {
        return style == 2 || style == 4 || style == 5 || (!outlanding() && (has_runway() || !frequency.empty()));
    }
    bool has_runway() const;
};

struct CupTask {
    std::string description;
    std::vector<std::string> points; // start, turn points, finish (without takeoff and landing)
    int line = 0;
};

struct CupFile {
    std::vector<CupPoint> points;
    std::vector<CupTask> tasks;
};

inline constexpr size_t kCupMaxLineBytes = 4096;
inline constexpr size_t kCupMaxPoints = 100000;
inline constexpr size_t kCupMaxTasks = 1000;
// Bad lines reported one by one; the rest counted in one last line.
inline constexpr int kCupMaxWarnings = 20;

// The next line of `text`, taken off its front: ended by LF, CR LF or a
// lone CR, the line end not included.
std::string_view next_text_line(std::string_view &text);

// The fields of one CUP line; false when a quote is left open.
bool split_cup_line(std::string_view line, std::vector<std::string> &fields);

// Reads the whole file text; `file_name` names it in the warnings.
CupFile parse_cup(std::string_view text, const std::string &file_name, std::ostream &warnings);

// Whether the text looks like a CUP file: its first line is the CUP header,
// or its first waypoint-like line carries a DDMM.mmmN latitude.
bool looks_like_cup(std::string_view text);

} // namespace panelhost
