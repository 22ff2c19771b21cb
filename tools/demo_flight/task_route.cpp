/*
 * Reads a waypoint file in one pass, collecting points by code and the chosen task's entries by
 * number, and only then joins the two. Task lines may therefore stand before the points they name
 * and in any order. Lines with too few fields or unreadable coordinates are skipped, while a
 * missing home or a broken task throws.
 */
#include "task_route.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace demoflight {

namespace {

// An empty field between commas is kept, so later fields hold their positions, but one after a
// final comma is dropped.
std::vector<std::string> split_fields(const std::string &line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ','))
        fields.push_back(field);
    return fields;
}

std::string trimmed(const std::string &s)
{
    const size_t begin = s.find_first_not_of(' ');
    const size_t end = s.find_last_not_of(' ');
    return begin == std::string::npos ? "" : s.substr(begin, end - begin + 1);
}

// "DD:MM.mmmN" / "DDD:MM.mmmE", or the seconds form "DD:MM:SSN".
bool parse_coordinate(const std::string &text, double &degrees_out)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    const double degrees = std::atof(text.substr(0, colon).c_str());
    const std::string rest = text.substr(colon + 1);
    double minutes = 0;
    if (const size_t second_colon = rest.find(':'); second_colon != std::string::npos)
        minutes = std::atof(rest.substr(0, second_colon).c_str()) +
                  std::atof(rest.substr(second_colon + 1).c_str()) / 60;
    else
        minutes = std::atof(rest.c_str());
    // The hemisphere letter sets the sign after the parts are added: 10:30.000W gives -10.5, and
    // 47:30:36N gives 30.6 minutes, or 47.51.
    const bool negative = text.find_first_of("SW") != std::string::npos;
    degrees_out = (negative ? -1 : 1) * (degrees + minutes / 60);
    return true;
}

// A value with an F is in feet, so 1000F becomes 304.8; otherwise it is taken as metres.
double elevation_metres(const std::string &text)
{
    const double value = std::atof(text.c_str());
    return text.find('F') != std::string::npos ? value * 0.3048 : value;
}

} // namespace

TaskRoute read_task_route(const std::string &path, char letter)
{
    std::ifstream in(path);
    if (!in)
        throw RouteError(path + ": cannot open the waypoint file");
    std::map<std::string, RoutePoint> by_code;
    std::map<int, std::pair<std::string, int>> task; // turn point number -> point code, line
    bool have_home = false;
    TaskRoute route;
    std::string line;
    int line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        // A file with CR LF line ends would otherwise leave the CR on the last field, and trimming
        // removes only spaces.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto f = split_fields(line);
        if (f.size() < 3)
            continue;
        const std::string code = trimmed(f[0].substr(0, 4));
        if (code.find('A') != std::string::npos) {
            // A task line: task letter and turn point number, then the point's code.
            const size_t at = code.find(letter, 1);
            // The search starts at the second character so that a leading A is not taken for the
            // task letter: AA3 is point 3 of task A, and AB12 point 12 of task B. If a number is
            // repeated, the later line wins.
            if (at != std::string::npos && at + 1 < code.size())
                task[std::atoi(code.c_str() + at + 1)] = {trimmed(f[1].substr(0, 4)), line_number};
            continue;
        }
        RoutePoint p;
        p.code = code;
        if (!parse_coordinate(f[1], p.latitude_deg) || !parse_coordinate(f[2], p.longitude_deg))
            continue;
        if (f.size() > 3)
            p.elevation_m = elevation_metres(f[3]);
        if (f.size() > 5)
            p.name = trimmed(f[5]);
        if (!have_home && f.size() > 4 && f[4].find('H') != std::string::npos) {
            route.home = p;
            have_home = true;
        }
        // The first point with a given code is kept, as emplace ignores duplicates. Home is stored
        // here too, so a task can start or finish there.
        by_code.emplace(code, p);
    }
    if (!have_home)
        throw RouteError(path + ": no point is marked H (the home field)");
    int expected = 0;
    // The map yields numbers in ascending order, so counting along finds gaps: 0, 1, 3 fails at 3
    // because 2 was expected.
    for (const auto &[number, entry] : task) {
        const auto &[point_code, task_line] = entry;
        if (number != expected)
            throw RouteError(path + ":" + std::to_string(task_line) + ": task " + letter + " has no turn point " +
                             std::to_string(expected));
        const auto found = by_code.find(point_code);
        if (found == by_code.end())
            throw RouteError(path + ":" + std::to_string(task_line) + ": no point has the code '" + point_code + "'");
        route.points.push_back(found->second);
        ++expected;
    }
    // A task with no lines at all skips the loop and is rejected here.
    if (route.points.size() < 2)
        throw RouteError(path + ": task " + std::string(1, letter) + " needs at least two turn points");
    return route;
}

} // namespace demoflight
