// panel.h - TEMPORARY stand-in for the screen branch's whole-panel picture
// (same declarations); replaced when that branch is merged.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "framebuffer.h"
#include "panel_layout.h"

namespace panelhost {

struct Gauge;

class Panel {
public:
    explicit Panel(const std::vector<std::unique_ptr<Gauge>> &gauges) : gauges_(gauges) {}
    void use_layout(const PanelLayout &layout) { layout_ = layout; }
    int width() const;
    int height() const;
    const Framebuffer &compose();
    struct Hit {
        Gauge *gauge;
        int x;
        int y;
    };
    std::optional<Hit> gauge_at(int panel_x, int panel_y) const;

private:
    struct Place {
        Gauge *gauge;
        int x, y, w, h;
    };
    std::vector<Place> places() const;
    const std::vector<std::unique_ptr<Gauge>> &gauges_;
    PanelLayout layout_;
    Framebuffer fb_;
};

} // namespace panelhost
