/*
 * Takes a waypoint file from disk to the text the navigator reads, whichever of two formats it
 * comes in. The content is first sorted into a kind, with a message of its own for the common
 * wrong files; a CUP file is then parsed and rewritten, while a ROUTICA text keeps its records and
 * gets at most new line ends and a home mark. Failures leave as WaypointFileError with the file's
 * name in front, so a caller has one type to catch. Reading and writing are binary, which keeps
 * line ends as they are.
 */
#include "waypoint_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>

#include "cup_reader.h"
#include "routica_records.h"
#include "routica_writer.h"

namespace panelhost {

namespace {

std::string_view next_line(std::string_view &text)
{
    return next_text_line(text);
}

// False for an empty text, so a missing field never passes as a number.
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
    // More than one control character in a hundred bytes makes it binary: 1000 bytes may hold 10
    // of them, but not 11. One NUL is enough by itself.
    return control * 100 > std::min<size_t>(text.size(), 64 * 1024);
}

// UTF-16 text, as some Windows programs save "Unicode": a byte order mark,
// or the NUL high bytes of ASCII letters at every other byte.
bool utf16(std::string_view text)
{
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return true;
    const std::string_view head = text.substr(0, 256);
    if (head.size() < 8)
        return false;
    size_t even_nul = 0, odd_nul = 0;
    for (size_t i = 0; i < head.size(); ++i)
        (i % 2 == 0 ? even_nul : odd_nul) += head[i] == '\0';
    // Nine tenths of one half must be NUL and none of the other: of 256 bytes, at least 116 of the
    // 128 at even places, or at odd ones. This leaves room for a few letters that are not ASCII.
    const size_t half = head.size() / 2;
    return (even_nul * 10 >= half * 9 && odd_nul == 0) || (odd_nul * 10 >= half * 9 && even_nul == 0);
}

// A B record: B HHMMSS DDMMmmmN DDDMMmmmE V, as flight recorders write.
bool igc_fix(std::string_view line)
{
    // The length is tested first, so the fixed places after it exist. B1101355206343N00006198WA
    // has exactly 25 characters, with N at 14 and W at 23.
    return line.size() >= 25 && line[0] == 'B' && digits(line.substr(1, 6)) && digits(line.substr(7, 7)) &&
           (line[14] == 'N' || line[14] == 'S') && digits(line.substr(15, 8)) && (line[23] == 'E' || line[23] == 'W');
}

// `text` is a copy of the view, so taking lines off it leaves the caller's text whole. The search
// ends after 200 lines.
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
    // The size test guards the fixed places that follow. A task line such as "AB3,0012,24.7" fails
    // here, its second field being too short.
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

// The order matters: UTF-16 text is full of NUL bytes, so it has to be recognised before the
// binary test, which would refuse it with a less helpful message.
WaypointFileKind waypoint_file_kind(const std::string &text, const std::string &name)
{
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        throw WaypointFileError(name + ": the waypoint file is empty");
    if (utf16(text))
        throw WaypointFileError(name + ": UTF-16 text, which is not read here; save it as UTF-8 (or "
                                       "Windows-1252) text and give it again");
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
                         std::ostream &warnings, std::vector<std::string> *task_names)
{
    if (waypoint_file_kind(text, name) == WaypointFileKind::kRoutica) {
        // The navigator ends a record at a line feed only: lone carriage
        // returns (old Mac files) become line feeds.
        std::string lines = text;
        // A CR followed by LF is left alone. Each byte is replaced by one byte, so no line is
        // added or lost.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == '\r' && (i + 1 == lines.size() || lines[i + 1] != '\n'))
                lines[i] = '\n';
        // Without a home the marks already in the file stay. `task_names` is not filled for this
        // kind.
        return home.empty() ? lines : with_home(lines, home, name);
    }
    const CupFile cup = parse_cup(text, name, warnings);
    if (cup.points.empty())
        throw WaypointFileError(name + ": no waypoint in it could be read");
    try {
        return write_routica(cup, home, name, warnings, task_names);
    } catch (const HomeNotFound &e) {
        // The writer's own exception is turned into the type the other failures here use.
        throw WaypointFileError(e.what());
    }
}

std::string load_waypoint_file(const std::filesystem::path &source, const std::string &home,
                               std::ostream &warnings, std::vector<std::string> *task_names)
{
    const std::string name = source.string();
    std::error_code ec;
    // On Linux a folder can be opened as a stream and fails only when read, so it is ruled out
    // first. With `ec` a missing path does not throw but goes on to the open below, which reports
    // it.
    if (std::filesystem::is_directory(source, ec))
        throw WaypointFileError(name + ": a folder, not a waypoint file");
    std::ifstream in(source, std::ios::binary);
    if (!in)
        throw WaypointFileError(name + ": cannot open the waypoint file");
    // Checked before anything is read into memory. Where the size cannot be told, the limit is
    // passed over.
    if (const auto size = std::filesystem::file_size(source, ec); !ec && size > kMaxWaypointFileBytes)
        throw WaypointFileError(name + ": larger than " + std::to_string(kMaxWaypointFileBytes >> 20) +
                                " MB, not a waypoint file");
    std::ostringstream content;
    content << in.rdbuf();
    return routica_text(content.str(), name, home, warnings, task_names);
}

void write_waypoint_file(const std::filesystem::path &destination, const std::string &text)
{
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered bytes may reach the disk only at the close, so the state is tested after it; a
    // failed open shows up in the same test.
    out.close();
    if (!out)
        throw WaypointFileError(destination.string() + ": cannot write");
}

} // namespace panelhost
