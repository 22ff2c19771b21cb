/*
 * Turns parsed CUP points and tasks into the navigator's record text within its table sizes. Tasks
 * are resolved first, because their lines use up records and their points must be kept; the home
 * point and the task points then claim the remaining room ahead of the other points. The kept
 * points are numbered in file order, and that number is the code the task lines at the end refer
 * to. Names and comments pass through a plain-ASCII conversion before they are cut, so a cut never
 * splits a UTF-8 character. What does not fit is reported on the warnings stream, while a home
 * that is not found is thrown.
 */
#include "routica_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

namespace panelhost {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadiusKm = 6371.0;
constexpr char kTaskLetters[] = "ABCDEFGHIJ";

std::string upper(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

// Letters U+00C0 to U+00FF as plain ones ('?' where none fits).
constexpr char kLatin1Plain[] = "AAAAAAACEEEEIIIIDNOOOOO?OUUUUYTsaaaaaaaceeeeiiiidnooooo?ouuuuyty";

// Printable ASCII the navigator's screen shows: commas, which would split
// the record, become spaces; accented letters of UTF-8 text their plain
// letters (the German umlauts as ae, oe, ue); any other character '?'.
std::string plain_text(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += c == ',' || c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
            continue;
        }
        // The lead byte tells how many bytes the character has, so a longer one gives a single '?'
        // and not one per byte. A stray continuation byte counts as one.
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length == 2 && i + 1 < s.size()) {
            // Two bytes carry 5 and 6 bits of the code point: C3 BC gives (3 << 6) | 0x3C = 0xFC,
            // written "ue".
            const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            switch (code) {
            case 0xC4: out += "Ae"; break;
            case 0xD6: out += "Oe"; break;
            case 0xDC: out += "Ue"; break;
            case 0xE4: out += "ae"; break;
            case 0xF6: out += "oe"; break;
            case 0xFC: out += "ue"; break;
            case 0xDF: out += "ss"; break;
            default: out += code >= 0xC0 && code <= 0xFF ? kLatin1Plain[code - 0xC0] : '?';
            }
        } else {
            out += '?';
        }
        // The loop's own ++i takes the last byte, hence the -1; the minimum keeps a character
        // broken off at the end of the text from running past it.
        i += std::min(length, s.size() - i) - 1;
    }
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    out.erase(0, first);
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

// Blanks left at the end by the cut go too, so the result may be shorter than `width`. For an
// empty or all-blank text find_last_not_of gives npos, npos + 1 is 0, and everything is erased.
std::string cut(std::string s, size_t width)
{
    if (s.size() > width)
        s.resize(width);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// DD:MM.mmmN or DDD:MM.mmmE, rounded to a thousandth of a minute.
std::string coordinate_text(double deg, int degree_digits, char positive, char negative)
{
    // Rounding the whole angle once, before it is split, lets a carry reach the degrees: 49.999999
    // becomes 3000000 thousandths and prints as 50:00.000, never as 49:60.000. 50.4995 gives
    // 3029970, which is 50:29.970.
    const long long thousandths = std::llround(std::fabs(deg) * 60000);
    char text[24];
    std::snprintf(text, sizeof text, "%0*lld:%02lld.%03lld%c", degree_digits, thousandths / 60000,
                  thousandths % 60000 / 1000, thousandths % 1000, deg < 0 ? negative : positive);
    return text;
}

// The names as the navigator shows them: plain, capitalised (a name with a
// lower-case first letter would sort behind the list's filler), 12 wide,
// unique.
std::vector<std::string> screen_names(const std::vector<const CupPoint *> &points)
{
    std::set<std::string> used;
    std::vector<std::string> names;
    for (const CupPoint *p : points) {
        std::string name = plain_text(p->name);
        if (name.empty())
            name = "?";
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        std::string unique = cut(name, RouticaLimits::kNameWidth);
        // The suffix takes its room from the name, so the width holds: a second "Wasserkuppe" is
        // cut to 10 characters and becomes "Wasserkupp~2". The loop goes on until a name is free,
        // as a file may itself hold names ending in ~2.
        for (int k = 2; used.count(unique) != 0; ++k) {
            const std::string suffix = "~" + std::to_string(k);
            unique = cut(name, RouticaLimits::kNameWidth - suffix.size()) + suffix;
        }
        used.insert(unique);
        names.push_back(unique);
    }
    return names;
}

// The comment the navigator shows: the frequency first (what a pilot
// needs on the way in), then the description (else the code), then the
// runway length where it fits whole.
std::string comment_text(const CupPoint &p)
{
    const size_t width = RouticaLimits::kCommentWidth;
    std::string frequency = plain_text(p.frequency);
    // "123.500" as "123.5": room for the words after it.
    if (frequency.find('.') != std::string::npos) {
        // Only zeros after a decimal point may go, or "120" would turn into "12". "118.000" is
        // first cut to "118." and then loses its point.
        frequency.erase(frequency.find_last_not_of('0') + 1);
        if (frequency.ends_with('.'))
            frequency.pop_back();
    }
    std::string text = frequency;
    const auto add = [&text](const std::string &part) {
        if (!part.empty())
            text += (text.empty() ? "" : " ") + part;
    };
    add(plain_text(p.description.empty() ? p.code : p.description));
    // The description may be cut short, the runway length may not: "WASS" and "1200m" need 4 + 1 +
    // 5 = 10 characters and fit, while after "123.5 Grass" the length is left out.
    text = cut(text, width);
    const std::string runway = p.has_runway() ? plain_text(p.runway_length) : std::string();
    if (!runway.empty() && text.size() + 1 + runway.size() <= width)
        add(runway);
    return text;
}

} // namespace

// The haversine formula, which stays accurate for points close together. Rounding can lift the
// root just above 1 for points on opposite sides of the earth, where asin would give NaN, hence
// the minimum. One degree of latitude comes to about 111.19 km.
double distance_km(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg)
{
    const double f1 = lat1_deg * kPi / 180, f2 = lat2_deg * kPi / 180;
    const double df = f2 - f1, dl = (lon2_deg - lon1_deg) * kPi / 180;
    const double a = std::sin(df / 2) * std::sin(df / 2) + std::cos(f1) * std::cos(f2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

std::string write_routica(const CupFile &cup, const std::string &home, const std::string &file_name,
                          std::ostream &warnings, std::vector<std::string> *task_names)
{
    const auto &points = cup.points;
    // Names and codes as tasks and --home name them (the first point of a name wins).
    std::map<std::string, size_t> by_name, by_code;
    // emplace does not replace an entry, which is what lets the first point of a name or code win.
    for (size_t i = 0; i < points.size(); ++i) {
        by_name.emplace(upper(points[i].name), i);
        if (!points[i].code.empty())
            by_code.emplace(upper(points[i].code), i);
    }
    // Names go before codes, so a code equal to another point's name finds the point of that name.
    auto find = [&](const std::string &name) -> std::optional<size_t> {
        if (auto it = by_name.find(upper(name)); it != by_name.end())
            return it->second;
        if (auto it = by_code.find(upper(name)); it != by_code.end())
            return it->second;
        return std::nullopt;
    };

    std::optional<size_t> home_index;
    if (!home.empty()) {
        home_index = find(home);
        if (!home_index)
            throw HomeNotFound(file_name + ": --home '" + home + "' names no waypoint in it");
    } else {
        for (size_t i = 0; i < points.size() && !home_index; ++i)
            if (points[i].airfield())
                home_index = i;
    }

    // The tasks that fit, as point indexes.
    std::vector<std::vector<size_t>> tasks;
    for (const CupTask &t : cup.tasks) {
        const std::string where = file_name + ":" + std::to_string(t.line) + ": task '" + t.description + "'";
        // Counts the tasks accepted so far, not those read: a task left out uses up no letter, and
        // the next good one takes its place.
        if (static_cast<int>(tasks.size()) == RouticaLimits::kTasks) {
            warnings << where << " left out: the navigator holds tasks A to J\n";
            continue;
        }
        if (static_cast<int>(t.points.size()) > RouticaLimits::kTaskPoints) {
            warnings << where << " left out: it has " << t.points.size() << " points, the navigator's tasks "
                     << RouticaLimits::kTaskPoints << "\n";
            continue;
        }
        std::vector<size_t> route;
        for (const std::string &name : t.points) {
            const auto index = find(name);
            if (!index) {
                warnings << where << " left out: '" << name << "' is no waypoint of the file\n";
                // An empty route marks the task as dropped, since a task with a missing point must
                // not be written in part. A task without any points ends up here as well, without
                // a warning.
                route.clear();
                break;
            }
            route.push_back(*index);
        }
        if (!route.empty()) {
            tasks.push_back(std::move(route));
            // Appended in step with `tasks`, so that the new entries match the letters A, B, C and
            // so on.
            if (task_names != nullptr)
                task_names->push_back(t.description);
        }
    }
    int task_lines = 0;
    for (const auto &t : tasks)
        task_lines += static_cast<int>(t.size());

    // The points that fit beside the task lines: home and the tasks' first.
    const size_t room = static_cast<size_t>(RouticaLimits::kRecords - task_lines);
    std::vector<bool> kept(points.size(), false);
    size_t kept_count = 0;
    // A point asked for again takes no second record, so the home, the tasks and the final pass
    // over all points may overlap freely.
    auto keep = [&](size_t i) {
        if (!kept[i] && kept_count < room) {
            kept[i] = true;
            ++kept_count;
        }
    };
    if (home_index)
        keep(*home_index);
    for (const auto &t : tasks)
        for (size_t i : t)
            keep(i);
    for (size_t i = 0; i < points.size(); ++i)
        keep(i);
    if (kept_count < points.size())
        warnings << file_name << ": " << points.size() - kept_count << " waypoints left out: the navigator holds "
                 << RouticaLimits::kRecords << " records, tasks included\n";

    std::vector<const CupPoint *> written;
    // The 1-based record number of each point, the same as the k + 1 printed as its code below; 0
    // means not written.
    std::vector<size_t> code_of(points.size(), 0);
    for (size_t i = 0; i < points.size(); ++i)
        if (kept[i]) {
            written.push_back(&points[i]);
            code_of[i] = written.size();
        }
    const std::vector<std::string> names = screen_names(written);

    std::string out;
    int turn_points = 0, untagged = 0;
    for (size_t k = 0; k < written.size(); ++k) {
        const CupPoint &p = *written[k];
        std::string attributes;
        // Compared by address, as `written` points into `points`: another point with the same name
        // does not become home too.
        if (home_index && &p == &points[*home_index])
            attributes += 'H';
        if (p.airfield())
            attributes += 'A';
        // Outlandings take no place in the turn point table. The others take theirs in file order,
        // and those past the limit are still written, only without the T.
        if (p.outlanding())
            attributes += 'L';
        else if (turn_points < RouticaLimits::kTurnPoints)
            attributes += 'T', ++turn_points;
        else
            ++untagged;
        char code[24], elevation[24];
        std::snprintf(code, sizeof code, "%04zu", k + 1);
        std::snprintf(elevation, sizeof elevation, "%.0fM", p.elevation_m);
        const std::string comment = comment_text(p);
        out += std::string(code) + "," + coordinate_text(p.latitude_deg, 2, 'N', 'S') + "," +
               coordinate_text(p.longitude_deg, 3, 'E', 'W') + "," + elevation + "," + attributes + "," + names[k] +
               "," + comment + "\n";
    }
    if (untagged > 0)
        warnings << file_name << ": " << untagged << " waypoints are no turn points here: the navigator lists "
                 << RouticaLimits::kTurnPoints << "\n";

    for (size_t t = 0; t < tasks.size(); ++t) {
        for (size_t n = 0; n < tasks[t].size(); ++n) {
            const CupPoint &p = points[tasks[t][n]];
            const CupPoint *before = n > 0 ? &points[tasks[t][n - 1]] : nullptr;
            const double leg =
                before ? distance_km(before->latitude_deg, before->longitude_deg, p.latitude_deg, p.longitude_deg) : 0;
            // Numbers start at 0 and the first leg is 0.0: task B begins with a line like
            // "AB0,0012,0.0".
            char line[64];
            std::snprintf(line, sizeof line, "A%c%zu,%04zu,%.1f\n", kTaskLetters[t], n, code_of[tasks[t][n]], leg);
            out += line;
        }
    }
    return out;
}

} // namespace panelhost
