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
    double latitude_deg = 0, longitude_deg = 0; // north and east positive
    double elevation_m = 0;
    int style = 0;
    int line = 0;
    bool airfield() const { return style == 2 || style == 4 || style == 5; }
    bool outlanding() const { return style == 3; }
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

// The fields of one CUP line; false when a quote is left open.
bool split_cup_line(std::string_view line, std::vector<std::string> &fields);

// Reads the whole file text; `file_name` names it in the warnings.
CupFile parse_cup(std::string_view text, const std::string &file_name, std::ostream &warnings);

// Whether the text looks like a CUP file: its first line is the CUP header,
// or its first waypoint-like line carries a DDMM.mmmN latitude.
bool looks_like_cup(std::string_view text);

} // namespace panelhost
