// panel_layout.h - the panel layout file: the panel's size and background
// colour, and where each gauge sits on it. The format is described in
// docs/panel-layout.md.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace panelhost {

struct GaugePlacement {
    std::string module; // as `load` takes it: a module name or a path
    int x = 0, y = 0;   // top left on the panel
    double scale = 1.0;
    int line = 0;       // the layout line that placed it
};

struct PanelLayout {
    int width = 0, height = 0;
    uint32_t background = 0xFF000000; // 0xAARRGGBB
    std::vector<GaugePlacement> gauges;
    std::string file; // the layout's file name, for messages
};

// A fault in a layout; what() is "FILE:LINE: message".
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a layout's statements. Checks everything that needs no gauge
// loaded: statements, numbers, module names, duplicates, positions on the
// panel. Whether a loaded gauge fits is checked by check_gauge_fits.
PanelLayout parse_panel_layout(std::string_view text, const std::string &file_name);
PanelLayout read_panel_layout(const std::string &path);

// Throws LayoutError when gauge `index` of the layout, `width` x `height`
// pixels unscaled, reaches past the panel or overlaps a gauge placed before
// it (`sizes` holds the unscaled sizes of gauges 0 .. index-1).
struct GaugeSize {
    int width = 0, height = 0;
};
void check_gauge_fits(const PanelLayout &layout, size_t index, const std::vector<GaugeSize> &sizes);

// A placed gauge's size on the panel: its picture scaled, rounded to whole
// pixels.
GaugeSize scaled_size(GaugeSize size, double scale);

// The default glider panel: the installed copy next to the program when
// there is one, else examples/glider.panel of the source tree.
std::string default_layout_path();

} // namespace panelhost
