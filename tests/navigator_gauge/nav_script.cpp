/*
 * Writes host scripts as text and reads the printed screens back. NavScript appends one command
 * per line and returns itself for chaining; look prints a marker before each show, and screens
 * uses that marker to file the element lines that follow under their label. Marker, element count
 * and element order must agree between the writing and the reading side.
 */
#include "nav_script.h"

#include <cstdio>
#include <vector>

#include "small_world.h"

namespace {

constexpr const char *kLabelMark = "@look ";
constexpr int kNavigatorElements = 13;

// Seventeen significant digits let a double survive the trip through text unchanged.
std::string number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The value part of a `show` line: a string's text without its quotes and
// escapes, or an icon's number.
std::string shown_value(const std::string &kind_and_value)
{
    const size_t space = kind_and_value.find(' ');
    if (space == std::string::npos)
        return "";
    const std::string value = kind_and_value.substr(space + 1);
    if (kind_and_value.rfind("string ", 0) != 0 || value.size() < 2)
        return value;
    std::string text;
    // Starts after the opening quote and stops before the closing one. A backslash is skipped and
    // the next character kept, so "a\"b" in quotes gives a"b; a backslash just before the closing
    // quote stays as text.
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size())
            ++i;
        text += value[i];
    }
    return text;
}

NavScreen to_screen(const std::vector<std::string> &v)
{
    // Fills the fields in their declaration order, so reordering NavScreen would mix up the cells.
    // Entry 0, the background, is left out.
    return {v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]};
}

} // namespace

std::string NavScreen::line() const
{
    return title + " | " + second + " | arrow " + arrow + " | labels " + bearing_label + distance_label +
           track_label + satellite + " | brg " + bearing + " | trk " + track + " | dist " + distance_whole +
           distance_point + distance_tenths;
}

NavScript::NavScript()
{
    script_ << "load routica_nav\n";
}

NavScript &NavScript::raw(const std::string &line)
{
    script_ << line << "\n";
    return *this;
}

NavScript &NavScript::var(int id, double value)
{
    return raw("var " + std::to_string(id) + " " + number(value));
}

NavScript &NavScript::position(double latitude_min, double longitude_min)
{
    const double turn_min = longitude_min < 0 ? longitude_min + 21600.0 : longitude_min;
    var(71, latitude_min * small_world::kMetresPerLatitudeMinute);
    return var(72, turn_min * small_world::kUnitsPerLongitudeMinute);
}

NavScript &NavScript::click(int x, int y, int times)
{
    for (int i = 0; i < times; ++i)
        raw("click routica_nav " + std::to_string(x) + " " + std::to_string(y));
    return *this;
}

NavScript &NavScript::look(const std::string &label)
{
    return raw("frame").raw("frame").raw(std::string("echo ") + kLabelMark + label).raw("show routica_nav");
}

std::map<std::string, NavScreen> screens(const testsupport::HostRun &run)
{
    std::map<std::string, NavScreen> result;
    std::string label;
    std::vector<std::string> values;
    const std::string prefix = "routica_nav ";
    for (const std::string &line : run.lines()) {
        if (line.rfind(kLabelMark, 0) == 0) {
            label = line.substr(std::string(kLabelMark).size());
            // Starts every label afresh, so an element that was not printed reads "<missing>"
            // instead of keeping the previous screen's value.
            values.assign(kNavigatorElements, "<missing>");
            continue;
        }
        if (label.empty() || line.rfind(prefix, 0) != 0)
            continue;
        const size_t space = line.find(' ', prefix.size());
        const int index = std::stoi(line.substr(prefix.size(), space - prefix.size()));
        if (index < 0 || index >= kNavigatorElements)
            continue;
        values[static_cast<size_t>(index)] = shown_value(line.substr(space + 1));
        // A screen is stored only when element 12 arrives, so the lines must come in index order
        // and a show cut short leaves no entry. A label used twice keeps its last screen.
        if (index == kNavigatorElements - 1)
            result[label] = to_screen(values);
    }
    return result;
}
