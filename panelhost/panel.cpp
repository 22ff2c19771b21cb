#include "panel.h"

#include <algorithm>
#include <cmath>

#include "gauge.h"
#include "panel_flag.h"
#include "pixman_image.h"

namespace panelhost {

struct Panel::Composer {
    Framebuffer pixels;
    bool everything = true; // the whole panel needs composing
    Region changed;         // what the last compose() changed, in panel pixels
};

Panel::Panel() : composer_(std::make_unique<Composer>()) {}
Panel::~Panel() = default;

namespace {

GaugeSize picture_size(const Gauge &g)
{
    const ELEMENT_HEADER *root = g.module ? g.root() : nullptr;
    return root != nullptr ? GaugeSize{root->picture_size.x, root->picture_size.y} : GaugeSize{};
}

// The panel pixels a gauge's own box covers, widened by a pixel each way
// when the gauge is scaled (the smooth filter reaches its neighbours).
pixman_box32_t on_panel(const Panel::Placed &p, const pixman_box32_t &b)
{
    if (p.scale == 1.0)
        return {p.x + b.x1, p.y + b.y1, p.x + b.x2, p.y + b.y2};
    return {p.x + static_cast<int>(std::floor(b.x1 * p.scale)) - 1,
            p.y + static_cast<int>(std::floor(b.y1 * p.scale)) - 1,
            p.x + static_cast<int>(std::ceil(b.x2 * p.scale)) + 1,
            p.y + static_cast<int>(std::ceil(b.y2 * p.scale)) + 1};
}

} // namespace

void Panel::place(Placed &p, const GaugePlacement *where)
{
    const GaugeSize own = picture_size(*p.gauge);
    if (where != nullptr) {
        p.x = where->x;
        p.y = where->y;
        p.scale = where->scale;
    } else {
        // Right of every gauge placed so far, top-aligned.
        int right = 0;
        for (const Placed &o : placed_)
            if (o.gauge != p.gauge)
                right = std::max(right, o.x + o.size.width);
        p.x = right;
        p.y = 0;
        p.scale = 1.0;
    }
    p.size = scaled_size(own, p.scale);
    width_ = std::max(width_, p.x + p.size.width);
    height_ = std::max(height_, p.y + p.size.height);
    composer_->everything = true;
}

void Panel::use_layout(const PanelLayout &layout)
{
    width_ = layout.width;
    height_ = layout.height;
    background_ = layout.background;
    layout_places_ = layout.gauges;
    for (Placed &p : placed_) {
        const GaugePlacement *where = nullptr;
        for (const GaugePlacement &g : layout_places_)
            if (module_display_name(g.module) == p.gauge->name())
                where = &g;
        place(p, where);
    }
    composer_->everything = true;
}

void Panel::add(Gauge &g)
{
    const GaugePlacement *where = nullptr;
    for (const GaugePlacement &l : layout_places_)
        if (module_display_name(l.module) == g.name())
            where = &l;
    Placed &p = placed_.emplace_back(Placed{&g, 0, 0, 1.0, {}});
    place(p, where);
}

std::optional<Panel::Hit> Panel::gauge_at(int panel_x, int panel_y) const
{
    for (const Placed &p : placed_) {
        if (panel_x < p.x || panel_y < p.y || panel_x >= p.x + p.size.width || panel_y >= p.y + p.size.height)
            continue;
        const GaugeSize own = picture_size(*p.gauge);
        const int x = std::min(own.width - 1, static_cast<int>(std::floor((panel_x - p.x) / p.scale)));
        const int y = std::min(own.height - 1, static_cast<int>(std::floor((panel_y - p.y) / p.scale)));
        return Hit{p.gauge, x, y};
    }
    return std::nullopt;
}

void Panel::track_changes(bool on)
{
    tracking_ = on;
    changes_.clear();
    if (on)
        changes_.add(0, 0, width_, height_);
}

void Panel::take_changes(Region &into)
{
    into.add(changes_);
    changes_.clear();
}

const Framebuffer &Panel::compose()
{
    Framebuffer &fb = composer_->pixels;
    if (fb.width != width_ || fb.height != height_) {
        fb.reset(width_, height_);
        composer_->everything = true;
    }
    const PixmanImage panel = pixman_view(fb);
    const PixmanImage background = solid_colour(background_);
    const bool everything = composer_->everything || !caching_;
    composer_->changed.clear();
    if (everything)
        composer_->changed.add(0, 0, width_, height_);
    if (everything) {
        pixman_image_composite32(PIXMAN_OP_SRC, background.get(), nullptr, panel.get(), 0, 0, 0, 0, 0, 0, width_,
                                 height_);
        if (tracking_)
            changes_.add(0, 0, width_, height_);
    }
    for (const Placed &p : placed_) {
        Gauge &g = *p.gauge;
        if (g.drawn.width == 0) {
            g.damage.clear();
            continue;
        }
        if (everything) {
            g.damage.clear();
            g.damage.add(0, 0, g.drawn.width, g.drawn.height);
        }
        if (g.damage.empty())
            continue;
        const PixmanImage source = pixman_view(g.drawn);
        if (p.scale != 1.0) {
            pixman_transform_t t;
            pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / p.scale), pixman_double_to_fixed(1.0 / p.scale));
            pixman_image_set_transform(source.get(), &t);
            pixman_image_set_filter(source.get(), PIXMAN_FILTER_GOOD, nullptr, 0);
        }
        for (const pixman_box32_t &own : g.damage.boxes()) {
            pixman_box32_t b = on_panel(p, own);
            b.x1 = std::max(b.x1, p.x);
            b.y1 = std::max(b.y1, p.y);
            b.x2 = std::min(b.x2, p.x + p.size.width);
            b.y2 = std::min(b.y2, p.y + p.size.height);
            if (b.x1 >= b.x2 || b.y1 >= b.y2)
                continue;
            if (!everything)
                composer_->changed.add(b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
            // The gauge's transparent surround shows the panel.
            if (!everything) {
                pixman_image_composite32(PIXMAN_OP_SRC, background.get(), nullptr, panel.get(), 0, 0, 0, 0, b.x1,
                                         b.y1, b.x2 - b.x1, b.y2 - b.y1);
                if (tracking_)
                    changes_.add(b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
            }
            pixman_image_composite32(PIXMAN_OP_OVER, source.get(), nullptr, panel.get(), b.x1 - p.x, b.y1 - p.y, 0,
                                     0, b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
        }
        g.damage.clear();
    }
    // The flag covers what the gauges drew under it: drawn again whenever
    // that changed (it is opaque, so drawing it twice changes nothing).
    if (no_data_flag_) {
        const FlagBox box = no_data_flag_box(width_, height_);
        if (everything || composer_->changed.intersects(box.x, box.y, box.width, box.height)) {
            draw_no_data_flag(fb, box);
            composer_->changed.add(box.x, box.y, box.width, box.height);
            if (tracking_)
                changes_.add(box.x, box.y, box.width, box.height);
        }
    }
    composer_->everything = false;
    return fb;
}

void Panel::show_no_data_flag(bool shown)
{
    if (shown == no_data_flag_)
        return;
    no_data_flag_ = shown;
    // Raised or taken down: the whole panel anew, the flag's area with it.
    composer_->everything = true;
}

const Region &Panel::changed() const
{
    return composer_->changed;
}

} // namespace panelhost
