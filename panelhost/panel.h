// panel.h - the whole panel: where each gauge sits, and the panel's pixels
// composed from each gauge's last drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framebuffer.h"
#include "panel_layout.h"
#include "region.h"

namespace panelhost {

struct Gauge;

class Panel {
public:
    Panel();
    ~Panel();
    Panel(const Panel &) = delete;
    Panel &operator=(const Panel &) = delete;

    // The panel's size and background, and the placement of each gauge by
    // module name; gauges already placed move to their new places.
    void use_layout(const PanelLayout &layout);
    int width() const { return width_; }
    int height() const { return height_; }

    // The whole panel as laid out, from each gauge's last drawing;
    // recomposes only what changed since the last call.
    const Framebuffer &compose();
    // The part of the panel the last compose() changed (a presenter that
    // sends only what changed reads it right after composing).
    const Region &changed() const;
    // The host's "NO DATA" flag over the panel (panel_flag.h), for a live
    // feed that has stopped: compose() draws it on top of the gauges.
    void show_no_data_flag(bool shown);
    bool no_data_flag() const { return no_data_flag_; }
    // Off: every compose() composes the whole panel anew (for tests).
    void set_caching(bool on) { caching_ = on; }
    // On: compose() also adds every area it changes, in panel pixels, to a
    // region kept until take_changes() hands it over (and clears it), so a
    // consumer that composes less often than others still sees them all.
    void track_changes(bool on);
    void take_changes(Region &into);

    struct Hit {
        Gauge *gauge;
        int x; // in the gauge's own background-picture pixels
        int y;
    };
    std::optional<Hit> gauge_at(int panel_x, int panel_y) const;

    // Host side: a gauge was loaded (its background's size is known); it
    // takes its layout placement, or else goes right of the others,
    // top-aligned, and the panel grows to fit.
    void add(Gauge &g);

    struct Placed {
        Gauge *gauge;
        int x, y;
        double scale;
        GaugeSize size; // on the panel
    };
    const std::vector<Placed> &placed() const { return placed_; }

private:
    struct Composer;
    void place(Placed &p, const GaugePlacement *where);

    int width_ = 0, height_ = 0;
    uint32_t background_ = 0xFF000000u;
    bool caching_ = true;
    bool tracking_ = false;
    bool no_data_flag_ = false;
    Region changes_;
    std::vector<GaugePlacement> layout_places_;
    std::vector<Placed> placed_;
    std::unique_ptr<Composer> composer_;
};

} // namespace panelhost
