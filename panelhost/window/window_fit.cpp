#include "window_fit.h"

#include <algorithm>
#include <cmath>

namespace panelhost {

WindowRect fit_panel(int panel_width, int panel_height, int area_width, int area_height)
{
    if (panel_width <= 0 || panel_height <= 0 || area_width <= 0 || area_height <= 0)
        return {};
    // Compare the two aspects in integers: the width binds when the area is
    // relatively taller than the panel.
    const long long by_width = static_cast<long long>(area_width) * panel_height;
    const long long by_height = static_cast<long long>(area_height) * panel_width;
    WindowRect r;
    if (by_width <= by_height) {
        r.width = area_width;
        r.height = static_cast<int>(std::max(1LL, (by_width + panel_width / 2) / panel_width));
    } else {
        r.height = area_height;
        r.width = static_cast<int>(std::max(1LL, (by_height + panel_height / 2) / panel_height));
    }
    r.x = (area_width - r.width) / 2;
    r.y = (area_height - r.height) / 2;
    return r;
}

std::optional<PanelPoint> window_to_panel(const WindowRect &shown, int panel_width, int panel_height, double x,
                                          double y)
{
    if (shown.width <= 0 || shown.height <= 0 || std::isnan(x) || std::isnan(y))
        return std::nullopt;
    const double px = std::floor((x - shown.x) * panel_width / shown.width);
    const double py = std::floor((y - shown.y) * panel_height / shown.height);
    if (px < 0 || py < 0 || px >= panel_width || py >= panel_height)
        return std::nullopt;
    return PanelPoint{static_cast<int>(px), static_cast<int>(py)};
}

} // namespace panelhost
