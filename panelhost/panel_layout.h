// panel_layout.h - TEMPORARY stand-in for the panel layout reader of the
// screen branch (same declarations); replaced when that branch is merged.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace panelhost {

struct GaugePlacement {
    std::string module;
    int x = 0, y = 0;
    double scale = 1.0;
    int line = 0;
};

struct PanelLayout {
    int width = 0, height = 0;
    uint32_t background = 0xFF000000;
    std::vector<GaugePlacement> gauges;
};

class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

PanelLayout parse_panel_layout(std::string_view text, const std::string &file_name);
PanelLayout read_panel_layout(const std::string &path);
std::string default_layout_path();

} // namespace panelhost
