/*
 * Reads points and tasks out of a waypoint text and moves the home mark within one. The reader
 * splits a line at its commas, takes it as a task line or a point by its fields, and stores a
 * point with its line number. Marking the home runs that reader first, picks the home's line
 * number, then walks the same text again and changes only the attribute field of point lines. Both
 * passes must count lines alike, so both take them off with next_text_line and count the skipped
 * ones too.
 */
#include "routica_records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "cup_reader.h"
#include "routica_writer.h"
#include "waypoint_file.h"

namespace panelhost {

namespace {

// The fields are views into the text behind `line` and live no longer than it does. An empty line
// gives one empty field, so the result is never empty.
std::vector<std::string_view> comma_fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t comma = line.find(',');
        fields.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        line.remove_prefix(comma + 1);
    }
}

std::string trimmed_upper(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

// DD:MM.mmmH or DD:MM:SSH (longitudes DDD:...): false when it is neither.
bool coordinate(std::string_view text, char negative, double &deg)
{
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    const std::string degrees(text.substr(0, colon));
    std::string rest(text.substr(colon + 1));
    char *end = nullptr;
    const long whole = std::strtol(degrees.c_str(), &end, 10);
    if (*end != '\0')
        return false;
    double minutes = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str())
        return false;
    // A second colon brings seconds: 50:29:58N is 29 + 58 / 60 = 29.967 minutes, so 50.4994
    // degrees.
    if (*end == ':')
        minutes += std::strtod(end + 1, nullptr) / 60;
    deg = whole + minutes / 60;
    // The sign goes on last, so that the minutes count away from zero: 33:30.000S is -(33 + 0.5) =
    // -33.5. Without the letter the value stays positive.
    if (text.find(negative) != std::string_view::npos)
        deg = -deg;
    // strtod also accepts "inf" and "nan", which must not become a position.
    return std::isfinite(deg);
}

} // namespace

// The first match wins. The pointer goes into `points` and is invalid once that vector grows or
// the file object is gone.
const RouticaRecord *RouticaFile::point_of_code(const std::string &code) const
{
    for (const RouticaRecord &r : points)
        if (trimmed_upper(r.code) == trimmed_upper(code))
            return &r;
    return nullptr;
}

RouticaFile read_routica_records(std::string_view text)
{
    RouticaFile file;
    int number = 0;
    while (!text.empty()) {
        const std::string_view line = next_text_line(text);
        ++number;
        const auto f = comma_fields(line);
        if (f.size() >= 2 && f[0].find('A') != std::string_view::npos) {
            // A task line: A, the task's letter, the turn point's number.
            const size_t a = f[0].find('A');
            if (a + 1 < f[0].size()) {
                const char letter = f[0][a + 1];
                const int point = std::atoi(std::string(f[0].substr(a + 2)).c_str());
                auto &codes = file.tasks[letter];
                if (point >= 0 && point <= RouticaLimits::kTaskPoints) {
                    // Task lines may come in any order: the list grows to the highest number seen,
                    // and numbers not given stay empty strings. AB3,0012 puts "0012" into slot 3
                    // of task B.
                    if (codes.size() <= static_cast<size_t>(point))
                        codes.resize(static_cast<size_t>(point) + 1);
                    codes[static_cast<size_t>(point)] = std::string(f[1]);
                }
            }
            continue;
        }
        RouticaRecord r;
        if (f.size() < 3 || !coordinate(f[1], 'S', r.latitude_deg) || !coordinate(f[2], 'W', r.longitude_deg))
            continue;
        r.code = std::string(f[0]);
        r.attributes = f.size() > 4 ? std::string(f[4]) : std::string();
        r.name = f.size() > 5 ? std::string(f[5]) : std::string();
        r.line = number;
        file.points.push_back(std::move(r));
    }
    return file;
}

std::string with_home(std::string_view text, const std::string &home, const std::string &file_name)
{
    const std::string wanted = trimmed_upper(home);
    // The first point of that name, else of that code, as the CUP's --home.
    const RouticaFile file = read_routica_records(text);
    int home_line = 0;
    // Line numbers start at 1, so 0 means not found yet and keeps the first match. All names are
    // tried before any code.
    for (const RouticaRecord &r : file.points)
        if (home_line == 0 && trimmed_upper(r.name) == wanted)
            home_line = r.line;
    for (const RouticaRecord &r : file.points)
        if (home_line == 0 && trimmed_upper(r.code) == wanted)
            home_line = r.line;
    if (home_line == 0)
        throw WaypointFileError(file_name + ": --home '" + home + "' names no waypoint in it");
    std::string out;
    int number = 0;
    while (!text.empty()) {
        // The line and its own ending, kept as the file has it.
        const std::string_view rest = text;
        const std::string_view line = next_text_line(text);
        // What next_text_line took beyond the line itself: with "AB\r\nCD" left, 6 - 2 - 2 = 2
        // bytes, the CR LF.
        const std::string_view ending = rest.substr(line.size(), rest.size() - text.size() - line.size());
        ++number;
        const bool point = std::any_of(file.points.begin(), file.points.end(),
                                       [number](const RouticaRecord &r) { return r.line == number; });
        auto f = comma_fields(line);
        if (!point || f.size() < 5) {
            out.append(line).append(ending);
            continue;
        }
        std::string attributes(f[4]);
        // Every point loses its H before the home gets one, so an old home is cleared and the new
        // one never carries two: "HAT" becomes "AT", and "HAT" again only on the home's line.
        attributes.erase(std::remove(attributes.begin(), attributes.end(), 'H'), attributes.end());
        if (number == home_line)
            attributes.insert(attributes.begin(), 'H');
        for (size_t i = 0; i < f.size(); ++i) {
            if (i > 0)
                out += ',';
            out += i == 4 ? std::string_view(attributes) : f[i];
        }
        out.append(ending);
    }
    return out;
}

double nearest_point_km(const RouticaFile &file, double latitude_deg, double longitude_deg)
{
    // Distances are not negative, so -1 can stand for no point yet and is returned as it is for an
    // empty file.
    double nearest = -1;
    for (const RouticaRecord &r : file.points) {
        const double d = distance_km(latitude_deg, longitude_deg, r.latitude_deg, r.longitude_deg);
        if (nearest < 0 || d < nearest)
            nearest = d;
    }
    return nearest;
}

} // namespace panelhost
