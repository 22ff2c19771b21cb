/*
 * Reads waypoints and tasks from CUP text. parse_cup cuts the text into lines and feeds them to a
 * Reader, which splits each into fields and passes them to point(), or to task() once the task
 * section has begun. A faulty line is reported and dropped, and reading goes on. The column order,
 * the section and the warning count carry over from line to line, so lines must come in file
 * order, with finish() last because it moves the result out. looks_like_cup judges a text with the
 * same splitter and coordinate reader.
 */
#include "cup_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ostream>

namespace panelhost {

namespace {

constexpr double kMetresPerFoot = 0.3048;
// Higher than any runway on earth, lower than any sensible typo.
constexpr double kHighestElevationM = 9000;
constexpr double kLowestElevationM = -500;

std::string lower(std::string_view s)
{
    std::string out(s);
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes above 0x7F can be in a plain char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The result is a view into the caller's text and lives no longer than that text.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool all_digits(std::string_view s)
{
    // An empty text is no number, so a field that passes has at least one digit for std::stoi to
    // read.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A well-formed coordinate with an impossible value is kept apart from a wrong form: the warnings
// differ, and looks_like_cup accepts the first but not the second.
enum class Coordinate { kRead, kMalformed, kOutOfRange };

// DDMM.mmmH (latitude, 2 degree digits) or DDDMM.mmmH (longitude, 3): the
// minutes' decimals may be any number of digits or none.
Coordinate read_coordinate(std::string_view text, size_t degree_digits, char positive, char negative, double limit,
                           double &deg)
{
    const auto malformed = Coordinate::kMalformed;
    text = trim(text);
    // The degrees, two digits of minutes and the hemisphere letter are the least there can be, 5
    // characters for a latitude. The substr calls below rely on this.
    if (text.size() < degree_digits + 3)
        return malformed;
    const char hemisphere = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    if (hemisphere != positive && hemisphere != negative)
        return malformed;
    text.remove_suffix(1);
    const std::string_view degrees = text.substr(0, degree_digits), minutes = text.substr(degree_digits, 2);
    std::string_view decimals = text.substr(degree_digits + 2);
    if (!all_digits(degrees) || !all_digits(minutes))
        return malformed;
    if (!decimals.empty()) {
        // A point without digits is accepted. The point and its digits together may take ten
        // characters at most.
        if (decimals.front() != '.' || (decimals.size() > 1 && !all_digits(decimals.substr(1))) ||
            decimals.size() > 10)
            return malformed;
    }
    const double whole_minutes = std::stoi(std::string(minutes));
    const double fraction = decimals.size() > 1 ? std::stod("0" + std::string(decimals)) : 0;
    if (whole_minutes >= 60)
        return Coordinate::kOutOfRange;
    // 5107.830N gives 51 + 7.83 / 60 = 51.1305. deg is written before the limit is checked, so a
    // caller may use it only after kRead.
    deg = std::stoi(std::string(degrees)) + (whole_minutes + fraction) / 60;
    // Compared before the sign is applied, so one limit serves both hemispheres; exactly 90 or 180
    // degrees still passes.
    if (deg > limit)
        return Coordinate::kOutOfRange;
    if (hemisphere == negative)
        deg = -deg;
    return Coordinate::kRead;
}

// A runway length's number ("1200m", "3900ft", "1200"): 0 when none.
double runway_number(std::string_view text)
{
    // strtod stops at the first character that is no part of a number, so the unit is ignored.
    // That is enough for has_runway(), which only asks whether the length is above zero.
    const std::string number(trim(text));
    return std::strtod(number.c_str(), nullptr);
}

// "901.0m", "2957ft", "901" (metres), "" (unknown: 0).
bool elevation(std::string_view text, double &metres)
{
    text = trim(text);
    if (text.empty()) {
        metres = 0;
        return true;
    }
    size_t n = 0;
    if (n < text.size() && (text[n] == '-' || text[n] == '+'))
        ++n;
    const size_t first_digit = n;
    // Only digits and points are taken as the number, so the exponents strtod would accept are
    // not: "1e3" leaves the unit "e3" and is refused.
    while (n < text.size() && (std::isdigit(static_cast<unsigned char>(text[n])) || text[n] == '.'))
        ++n;
    const std::string number(text.substr(0, n));
    // Refuses a sign without digits, a second point, and a number of more than 12 characters after
    // the sign.
    if (n - first_digit > 12 || std::count(number.begin(), number.end(), '.') > 1 ||
        !std::any_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    const double value = std::strtod(number.c_str(), nullptr);
    const std::string unit = lower(trim(text.substr(n)));
    if (unit.empty() || unit == "m")
        metres = value;
    else if (unit == "ft")
        metres = value * kMetresPerFoot;
    else
        return false;
    // The range is checked in metres whatever the unit was: 2957ft is tested as about 901.3.
    // metres has been written even when this returns false.
    return metres >= kLowestElevationM && metres <= kHighestElevationM;
}

// The columns of the waypoint fields, from the header or the usual order.
struct Columns {
    size_t name = 0, code = 1, lat = 3, lon = 4, elev = 5, style = 6, rwlen = 8, freq = 9, desc = 10;
};

// Fills `columns` when `fields` are the header; leaves it alone otherwise.
bool header_columns(const std::vector<std::string> &fields, Columns &columns)
{
    // Starts from the usual order, so a column that the header does not name keeps its usual
    // index.
    Columns c;
    bool name = false, lat = false, lon = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string f = lower(trim(fields[i]));
        if (f == "name")
            c.name = i, name = true;
        else if (f == "code")
            c.code = i;
        else if (f == "lat" || f == "latitude")
            c.lat = i, lat = true;
        else if (f == "lon" || f == "longitude")
            c.lon = i, lon = true;
        else if (f == "elev" || f == "elevation")
            c.elev = i;
        else if (f == "style")
            c.style = i;
        else if (f == "rwlen")
            c.rwlen = i;
        else if (f == "freq")
            c.freq = i;
        else if (f == "desc" || f == "description")
            c.desc = i;
    }
    // All three names are required, so a waypoint that happens to be called "Name" is not taken
    // for a header.
    if (!(name && lat && lon))
        return false;
    columns = c;
    return true;
}

bool task_section_line(std::string_view line)
{
    // Both the dashes at the start and the words are needed, in upper or lower case, as in
    // "-----Related Tasks-----".
    return lower(trim(line)).find("related tasks") != std::string::npos && trim(line).starts_with("---");
}

class Reader {
public:
    // The file name is copied, but the stream is held by reference and must outlive the reader.
    Reader(const std::string &file, std::ostream &warnings) : file_(file), warnings_(warnings) {}

    void line(std::string_view text, int number)
    {
        number_ = number;
        if (text.size() > kCupMaxLineBytes) {
            warn("line longer than " + std::to_string(kCupMaxLineBytes) + " bytes; skipped");
            return;
        }
        // Blank lines and lines starting with an asterisk return before seen_first_ is set, so a
        // header may still follow them.
        if (trim(text).empty() || trim(text).starts_with("*"))
            return;
        if (task_section_line(text)) {
            in_tasks_ = true;
            return;
        }
        std::vector<std::string> fields;
        if (!split_cup_line(text, fields)) {
            warn("a quote is not closed; skipped");
            return;
        }
        if (in_tasks_)
            task(fields);
        else if (!seen_first_ && header_columns(fields, columns_))
            seen_first_ = true;
        else
            point(fields);
        // From here on no line can be a header; a later one with the same words is read as a
        // waypoint.
        seen_first_ = true;
    }

    CupFile finish()
    {
        // warn() counts past its limit without printing, and the surplus is summed up here in one
        // line.
        if (warned_ > kCupMaxWarnings)
            warnings_ << file_ << ": " << (warned_ - kCupMaxWarnings) << " more lines skipped\n";
        return std::move(cup_);
    }

private:
    void warn(const std::string &message)
    {
        if (++warned_ <= kCupMaxWarnings)
            warnings_ << file_ << ':' << number_ << ": " << message << '\n';
    }

    std::string field(const std::vector<std::string> &f, size_t i) const
    {
        // A line may end early: a field beyond its end reads as empty, so the optional columns can
        // be missing.
        return i < f.size() ? std::string(trim(f[i])) : std::string();
    }

    void point(const std::vector<std::string> &f)
    {
        CupPoint p;
        p.line = number_;
        p.name = field(f, columns_.name);
        p.code = field(f, columns_.code);
        p.description = field(f, columns_.desc);
        p.runway_length = field(f, columns_.rwlen);
        p.frequency = field(f, columns_.freq);
        // This check has to come before the coordinates, which are indexed directly below. In the
        // usual order it demands at least five fields.
        if (f.size() <= std::max(columns_.lat, columns_.lon)) {
            warn("a waypoint needs name, code, country, lat and lon; skipped");
            return;
        }
        if (p.name.empty()) {
            warn("waypoint without a name; skipped");
            return;
        }
        if (!position(f[columns_.lat], "latitude", 2, 'N', 'S', 90, "DDMM.mmmN/S", p.latitude_deg) ||
            !position(f[columns_.lon], "longitude", 3, 'E', 'W', 180, "DDDMM.mmmE/W", p.longitude_deg))
            return;
        // Only a warning: elevation() reads an empty text as 0 and succeeds, so the point is kept.
        if (field(f, columns_.elev).empty())
            warn("'" + p.name + "' has no elevation; read as 0 m");
        if (!elevation(field(f, columns_.elev), p.elevation_m)) {
            warn("elevation '" + field(f, columns_.elev) + "' is not a number of m or ft; skipped");
            return;
        }
        const std::string style = field(f, columns_.style);
        if (!style.empty()) {
            // The limit of three digits also keeps std::stoi from throwing on a number too large
            // for an int.
            if (!all_digits(style) || style.size() > 3) {
                warn("style '" + style + "' is not a number; skipped");
                return;
            }
            p.style = std::stoi(style);
        }
        // Checked after all the other tests, so a faulty line beyond the limit is still reported
        // for its own fault.
        if (cup_.points.size() >= kCupMaxPoints) {
            warn("more than " + std::to_string(kCupMaxPoints) + " waypoints; skipped");
            return;
        }
        cup_.points.push_back(std::move(p));
    }

    // One coordinate of a point; false after a warning when it cannot be read.
    bool position(std::string_view text, const char *what, size_t degree_digits, char positive, char negative,
                  double limit, const char *form, double &deg)
    {
        const std::string shown(trim(text));
        switch (read_coordinate(text, degree_digits, positive, negative, limit, deg)) {
        case Coordinate::kRead: return true;
        case Coordinate::kOutOfRange:
            warn(std::string(what) + " '" + shown + "' is out of range (at most " +
                 std::to_string(static_cast<int>(limit)) + " degrees, minutes under 60); skipped");
            return false;
        case Coordinate::kMalformed: break;
        }
        warn(std::string(what) + " '" + shown + "' is not " + form + "; skipped");
        return false;
    }

    void task(const std::vector<std::string> &f)
    {
        const std::string first = field(f, 0);
        // The task's own settings: Options,..., ObsZone=..., STARTS=...
        if (lower(first) == "options" || first.find('=') != std::string::npos)
            return;
        std::vector<std::string> names;
        for (size_t i = 1; i < f.size(); ++i)
            names.emplace_back(trim(f[i]));
        // Empty fields at the end go first, so that trailing commas are not mistaken for a landing
        // in the count below.
        while (!names.empty() && names.back().empty())
            names.pop_back();
        // Takeoff and landing are no part of the task flown.
        if (names.size() >= 4) {
            // Home,A,B,Home becomes A,B. With three names or fewer nothing is cut, since taking
            // two away would leave less than the two points a task needs.
            names.erase(names.begin());
            names.pop_back();
        }
        CupTask t;
        t.description = first;
        t.line = number_;
        for (std::string &n : names)
            if (!n.empty() && n != "???")
                t.points.push_back(std::move(n));
        if (t.points.size() < 2) {
            warn("task '" + first + "' has fewer than two points; skipped");
            return;
        }
        if (cup_.tasks.size() >= kCupMaxTasks) {
            warn("more than " + std::to_string(kCupMaxTasks) + " tasks; skipped");
            return;
        }
        cup_.tasks.push_back(std::move(t));
    }

    std::string file_;
    std::ostream &warnings_;
    CupFile cup_;
    Columns columns_;
    int number_ = 0;
    int warned_ = 0;
    bool in_tasks_ = false;
    bool seen_first_ = false;
};

} // namespace

bool CupPoint::has_runway() const
{
    return runway_number(runway_length) > 0;
}

// Takes one line off the front of text and returns it without its line break. At least one
// character goes each time text is not empty, so a loop over it ends.
std::string_view next_text_line(std::string_view &text)
{
    const size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    size_t taken = end == std::string_view::npos ? text.size() : end + 1;
    // A carriage return followed by a line feed is a single break, which keeps the line numbers
    // right: "a\r\nb" gives "a" and leaves "b".
    if (end != std::string_view::npos && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
        ++taken;
    text.remove_prefix(taken);
    return line;
}

// Splits at commas outside quotes. The line "A ""B"", C",X gives two fields, A "B", C and X.
// Fields are not trimmed here, and on false they hold what was read up to the end of the line.
bool split_cup_line(std::string_view line, std::vector<std::string> &fields)
{
    fields.clear();
    std::string current;
    bool quoted = false, was_quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                current += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == '"' && std::string_view(trim(current)).empty() && !was_quoted) {
            // A quote opens a field only when nothing but blanks stands before it, and once per
            // field; those blanks are dropped. Elsewhere outside quotes it is an ordinary
            // character.
            current.clear();
            quoted = was_quoted = true;
        } else if (c == ',') {
            fields.push_back(std::move(current));
            // The string has been moved from and its content is unspecified, so it is cleared
            // before the next field.
            current.clear();
            was_quoted = false;
        } else {
            current += c;
        }
    }
    // The last field has no comma after it. Even an empty line therefore gives one field.
    fields.push_back(std::move(current));
    return !quoted;
}

CupFile parse_cup(std::string_view text, const std::string &file_name, std::ostream &warnings)
{
    if (text.starts_with("\xEF\xBB\xBF")) // a UTF-8 byte order mark
        text.remove_prefix(3);
    Reader reader(file_name, warnings);
    int number = 0;
    // Each line is counted, blank and skipped ones too, so the numbers in warnings match the file.
    while (!text.empty())
        reader.line(next_text_line(text), ++number);
    return reader.finish();
}

bool looks_like_cup(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string> fields;
    for (int lines = 0; lines < 50 && !text.empty(); ++lines) {
        std::string_view line = next_text_line(text);
        // An overlong line is cut rather than skipped, which bounds the work on a text that is no
        // CUP file.
        line = line.substr(0, kCupMaxLineBytes);
        if (trim(line).empty() || task_section_line(line))
            continue;
        if (!split_cup_line(line, fields))
            return false;
        Columns c;
        if (lines == 0 && header_columns(fields, c))
            return true;
        // The first line that is neither blank nor the section mark decides. Without a header, c
        // still holds the usual order, so the coordinates are looked for in the fourth and fifth
        // fields.
        double deg = 0;
        // A coordinate of the CUP form out of range is still a CUP line, to
        // be reported as such.
        return fields.size() > std::max(c.lat, c.lon) &&
               read_coordinate(fields[c.lat], 2, 'N', 'S', 90, deg) != Coordinate::kMalformed &&
               read_coordinate(fields[c.lon], 3, 'E', 'W', 180, deg) != Coordinate::kMalformed;
    }
    return false;
}

} // namespace panelhost
