// window_fit.h - where the panel's picture lands in a window of any size:
// scaled to fit with its aspect kept, centred, the rest left as bars; and
// the way back from a window point to a panel pixel.
#pragma once

#include <optional>

namespace panelhost {

// A rectangle of the window, in its pixels.
struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect &) const = default;
};

// The largest rectangle of the panel's aspect that fits an area of
// area_width x area_height, centred (bars left/right or top/bottom).
// Empty when either size is zero or negative.
WindowRect fit_panel(int panel_width, int panel_height, int area_width, int area_height);

struct PanelPoint {
    int x = 0, y = 0;
    bool operator==(const PanelPoint &) const = default;
};

// The panel pixel under window point (x, y) when the panel is drawn into
// `shown`; nullopt over the bars or outside the window.
std::optional<PanelPoint> window_to_panel(const WindowRect &shown, int panel_width, int panel_height, double x,
                                          double y);

} // namespace panelhost
