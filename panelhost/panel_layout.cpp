#include "panel_layout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace panelhost {

namespace {

constexpr int kMaxPanelSide = 16384;
constexpr double kMaxScale = 8.0;
// A layout is a few dozen short lines; far more is no layout.
constexpr size_t kMaxLayoutBytes = size_t{1} << 20;

// The gauges this system ships; a module file given by path is taken as
// `load` takes it.
constexpr std::array<std::string_view, 5> kKnownModules = {"routica_nav", "w27_vario", "w27_turn",
                                                          "w27_airspeed", "tavo6"};

bool names_a_path(std::string_view module)
{
    return module.find('/') != std::string_view::npos || module.ends_with(".so");
}

class LineReader {
public:
    LineReader(const std::string &file, int line) : file_(file), line_(line) {}

    [[noreturn]] void fail(const std::string &message) const
    {
        throw LayoutError(file_ + ':' + std::to_string(line_) + ": " + message);
    }

    int integer(const std::string &word, const char *what, int min, int max) const
    {
        int v = 0;
        const char *end = word.data() + word.size();
        const auto [ptr, ec] = std::from_chars(word.data(), end, v);
        if (ec == std::errc::result_out_of_range || (ec == std::errc() && ptr == end && (v < min || v > max)))
            fail(std::string(what) + " '" + word + "' is out of range (" + std::to_string(min) + " to " +
                 std::to_string(max) + ")");
        if (ec != std::errc() || ptr != end)
            fail(std::string(what) + " '" + word + "' is not a whole number");
        return v;
    }

    double scale(const std::string &word) const
    {
        double v = 0;
        const char *end = word.data() + word.size();
        const auto [ptr, ec] = std::from_chars(word.data(), end, v, std::chars_format::fixed);
        if (ec != std::errc() || ptr != end || !std::isfinite(v))
            fail("scale '" + word + "' is not a decimal number");
        if (!(v > 0.0) || v > kMaxScale)
            fail("scale '" + word + "' is out of range (above 0, up to 8)");
        return v;
    }

    int line() const { return line_; }

private:
    const std::string &file_;
    int line_;
};

std::vector<std::string> words_of(const std::string &line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) {
        if (w.starts_with('#'))
            break; // a comment runs to the end of the line
        words.push_back(w);
    }
    return words;
}

bool overlap(int ax, int ay, GaugeSize a, int bx, int by, GaugeSize b)
{
    return ax < bx + b.width && bx < ax + a.width && ay < by + b.height && by < ay + a.height;
}

} // namespace

PanelLayout parse_panel_layout(std::string_view text, const std::string &file_name)
{
    PanelLayout layout;
    layout.file = file_name;
    bool have_panel = false;
    int line_number = 0;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        ++line_number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> w = words_of(line);
        if (w.empty())
            continue;
        const LineReader r(file_name, line_number);
        if (w[0] == "panel") {
            if (have_panel)
                r.fail("a second 'panel' statement");
            if (w.size() != 3 && w.size() != 6)
                r.fail("usage: panel WIDTH HEIGHT [R G B]");
            layout.width = r.integer(w[1], "width", 1, kMaxPanelSide);
            layout.height = r.integer(w[2], "height", 1, kMaxPanelSide);
            if (w.size() == 6) {
                const uint32_t red = static_cast<uint32_t>(r.integer(w[3], "red", 0, 255));
                const uint32_t green = static_cast<uint32_t>(r.integer(w[4], "green", 0, 255));
                const uint32_t blue = static_cast<uint32_t>(r.integer(w[5], "blue", 0, 255));
                layout.background = 0xFF000000u | (red << 16) | (green << 8) | blue;
            }
            have_panel = true;
        } else if (w[0] == "gauge") {
            if (!have_panel)
                r.fail("'gauge' before the 'panel' statement");
            if (w.size() != 4 && w.size() != 5)
                r.fail("usage: gauge MODULE X Y [SCALE]");
            GaugePlacement g;
            g.module = w[1];
            if (!names_a_path(g.module) &&
                std::find(kKnownModules.begin(), kKnownModules.end(), g.module) == kKnownModules.end())
                r.fail("unknown module '" + g.module + "'");
            g.x = r.integer(w[2], "x", 0, layout.width - 1);
            g.y = r.integer(w[3], "y", 0, layout.height - 1);
            if (w.size() == 5)
                g.scale = r.scale(w[4]);
            g.line = line_number;
            for (const GaugePlacement &earlier : layout.gauges)
                if (earlier.module == g.module)
                    r.fail("gauge '" + g.module + "' is placed twice (first on line " +
                           std::to_string(earlier.line) + ")");
            layout.gauges.push_back(std::move(g));
        } else {
            r.fail("unknown statement '" + w[0] + "'");
        }
    }
    if (!have_panel)
        LineReader(file_name, line_number == 0 ? 1 : line_number).fail("no 'panel' statement");
    return layout;
}

PanelLayout read_panel_layout(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw LayoutError(path + ":1: cannot open the panel layout");
    // Read no further than a layout can be: a device or a huge file is
    // refused after kMaxLayoutBytes, never read whole.
    std::string text(kMaxLayoutBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxLayoutBytes)
        throw LayoutError(path + ":1: larger than " + std::to_string(kMaxLayoutBytes >> 10) +
                          " KB; not a panel layout");
    return parse_panel_layout(text, path);
}

GaugeSize scaled_size(GaugeSize size, double scale)
{
    return {static_cast<int>(std::lround(size.width * scale)), static_cast<int>(std::lround(size.height * scale))};
}

void check_gauge_fits(const PanelLayout &layout, size_t index, const std::vector<GaugeSize> &sizes)
{
    const GaugePlacement &g = layout.gauges.at(index);
    const GaugeSize size = scaled_size(sizes.at(index), g.scale);
    const LineReader r(layout.file, g.line);
    if (g.x + size.width > layout.width || g.y + size.height > layout.height)
        r.fail("gauge '" + g.module + "' (" + std::to_string(size.width) + " x " + std::to_string(size.height) +
               " at " + std::to_string(g.x) + ", " + std::to_string(g.y) + ") reaches past the panel's " +
               std::to_string(layout.width) + " x " + std::to_string(layout.height));
    for (size_t i = 0; i < index; ++i) {
        const GaugePlacement &o = layout.gauges[i];
        if (overlap(g.x, g.y, size, o.x, o.y, scaled_size(sizes[i], o.scale)))
            r.fail("gauge '" + g.module + "' overlaps gauge '" + o.module + "' (line " + std::to_string(o.line) +
                   ")");
    }
}

std::string default_layout_path()
{
    // An installed panelhost finds its copy in ../share/panelhost beside
    // its bin folder.
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string dir(exe, static_cast<size_t>(n));
        dir.erase(dir.find_last_of('/'));
        const std::string installed = dir + "/../share/panelhost/glider.panel";
        if (access(installed.c_str(), R_OK) == 0)
            return installed;
    }
    return PANELHOST_SOURCE_LAYOUT;
}

} // namespace panelhost
