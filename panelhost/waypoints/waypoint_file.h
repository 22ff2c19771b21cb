// waypoint_file.h - the pilot's waypoint file made the navigator's
// "ROUTICA.dat". The kind is told by the content, not the extension:
//   SeeYou CUP     converted (routica_writer.h), bad lines reported;
//   ROUTICA.dat    copied as it is (records of DD:MM coordinates);
// and a file that is none of them (empty, binary, an IGC flight log, or
// text with no waypoint in it, UTF-16 text) is a WaypointFileError naming
// the file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace panelhost {

class WaypointFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class WaypointFileKind { kCup, kRoutica };

// Bigger than any waypoint file a pilot has (the world's turn points in
// CUP are a few MB).
inline constexpr std::size_t kMaxWaypointFileBytes = 32u << 20;

// What `text` (the file `name`) holds; WaypointFileError when it is no
// waypoint file.
WaypointFileKind waypoint_file_kind(const std::string &text, const std::string &name);

// The ROUTICA.dat text for the file's content: the CUP converted with
// `home` (a CUP point's name or code; empty: the first airfield), the
// ROUTICA.dat as it is but with its home mark moved to `home` when one is
// named. Warnings (bad CUP lines, what does not fit) go to `warnings`.
// WaypointFileError for no waypoint file or an unknown home. `task_names`,
// when given, gets the CUP tasks' descriptions in the order of their
// letters A, B, ... (none for a ROUTICA.dat).
std::string routica_text(const std::string &text, const std::string &name, const std::string &home,
                         std::ostream &warnings, std::vector<std::string> *task_names = nullptr);

// Reads `source` and converts it (routica_text), before anything is
// flown, so that a wrong file stops the run before it starts.
std::string load_waypoint_file(const std::filesystem::path &source, const std::string &home,
                               std::ostream &warnings, std::vector<std::string> *task_names = nullptr);
// Writes the converted text as `destination` (the output folder's
// ROUTICA.dat); WaypointFileError when it cannot.
void write_waypoint_file(const std::filesystem::path &destination, const std::string &text);

} // namespace panelhost
