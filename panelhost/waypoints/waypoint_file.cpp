#include "waypoint_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>

#include "cup_reader.h"
#include "routica_writer.h"

namespace panelhost {

namespace {

std::string_view next_line(std::string_view &text)
{
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

bool digits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Bytes no text file holds: NUL, and control characters but tab, CR, LF,
// form feed and the DOS end-of-file mark.
bool binary(std::string_view text)
{
    size_t control = 0;
    for (unsigned char c : text.substr(0, 64 * 1024)) {
        if (c == 0)
            return true;
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != 0x1A)
            ++control;
    }
    return control * 100 > std::min<size_t>(text.size(), 64 * 1024);
}

// A B record: B HHMMSS DDMMmmmN DDDMMmmmE V, as flight recorders write.
bool igc_fix(std::string_view line)
{
    return line.size() >= 25 && line[0] == 'B' && digits(line.substr(1, 6)) && digits(line.substr(7, 7)) &&
           (line[14] == 'N' || line[14] == 'S') && digits(line.substr(15, 8)) && (line[23] == 'E' || line[23] == 'W');
}

bool igc_log(std::string_view text)
{
    for (int n = 0; n < 200 && !text.empty(); ++n) {
        const std::string_view line = next_line(text);
        if (line.starts_with("HFDTE") || igc_fix(line))
            return true;
    }
    return false;
}

// A ROUTICA.dat point record: field 2 a latitude DD:MM..., N or S.
bool routica_point(std::string_view line)
{
    const size_t first = line.find(',');
    if (first == std::string_view::npos)
        return false;
    const std::string_view rest = line.substr(first + 1);
    const std::string_view latitude = rest.substr(0, rest.find(','));
    return latitude.size() >= 6 && digits(latitude.substr(0, 2)) && latitude[2] == ':' &&
           digits(latitude.substr(3, 2)) && latitude.find_first_of("NS") != std::string_view::npos &&
           rest.find(',') != std::string_view::npos;
}

size_t routica_points(std::string_view text)
{
    size_t n = 0;
    while (!text.empty())
        n += routica_point(next_line(text));
    return n;
}

} // namespace

WaypointFileKind waypoint_file_kind(const std::string &text, const std::string &name)
{
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        throw WaypointFileError(name + ": the waypoint file is empty");
    if (binary(text))
        throw WaypointFileError(name + ": a binary file, not a waypoint file (ROUTICA.dat or SeeYou CUP)");
    if (igc_log(text))
        throw WaypointFileError(name + ": an IGC flight log, not a waypoint file; give it as the flight");
    if (looks_like_cup(text))
        return WaypointFileKind::kCup;
    if (routica_points(text) > 0)
        return WaypointFileKind::kRoutica;
    throw WaypointFileError(name + ": no waypoint in it: neither ROUTICA.dat records (CODE,DD:MM.mmmN,DDD:MM.mmmE,...) "
                                   "nor SeeYou CUP waypoints");
}

std::string routica_text(const std::string &text, const std::string &name, const std::string &home,
                         std::ostream &warnings)
{
    if (waypoint_file_kind(text, name) == WaypointFileKind::kRoutica)
        return text;
    const CupFile cup = parse_cup(text, name, warnings);
    if (cup.points.empty())
        throw WaypointFileError(name + ": no waypoint in it could be read");
    try {
        return write_routica(cup, home, name, warnings);
    } catch (const HomeNotFound &e) {
        throw WaypointFileError(e.what());
    }
}

std::string load_waypoint_file(const std::filesystem::path &source, const std::string &home,
                               std::ostream &warnings)
{
    const std::string name = source.string();
    std::error_code ec;
    if (std::filesystem::is_directory(source, ec))
        throw WaypointFileError(name + ": a folder, not a waypoint file");
    std::ifstream in(source, std::ios::binary);
    if (!in)
        throw WaypointFileError(name + ": cannot open the waypoint file");
    if (const auto size = std::filesystem::file_size(source, ec); !ec && size > kMaxWaypointFileBytes)
        throw WaypointFileError(name + ": larger than " + std::to_string(kMaxWaypointFileBytes >> 20) +
                                " MB, not a waypoint file");
    std::ostringstream content;
    content << in.rdbuf();
    return routica_text(content.str(), name, home, warnings);
}

void write_waypoint_file(const std::filesystem::path &destination, const std::string &text)
{
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        throw WaypointFileError(destination.string() + ": cannot write");
}

} // namespace panelhost
