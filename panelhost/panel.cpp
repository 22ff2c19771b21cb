// TEMPORARY stand-in, see panel.h.
#include "panel.h"

#include <algorithm>

#include "panel_host.h"

namespace panelhost {

std::vector<Panel::Place> Panel::places() const
{
    std::vector<Place> out;
    int next_x = 0;
    for (const auto &g : gauges_) {
        const PIXPOINT size = g->root()->picture_size;
        Place p{g.get(), next_x, 0, size.x, size.y};
        for (const auto &gp : layout_.gauges)
            if (gp.module == g->name())
                p.x = gp.x, p.y = gp.y;
        next_x = std::max(next_x, p.x + p.w);
        out.push_back(p);
    }
    return out;
}

int Panel::width() const
{
    int w = layout_.width;
    for (const Place &p : places())
        w = std::max(w, p.x + p.w);
    return w;
}

int Panel::height() const
{
    int h = layout_.height;
    for (const Place &p : places())
        h = std::max(h, p.y + p.h);
    return h;
}

const Framebuffer &Panel::compose()
{
    fb_.reset(width(), height());
    for (const Place &p : places())
        for (int y = 0; y < std::min(p.h, p.gauge->drawn.height); ++y)
            for (int x = 0; x < std::min(p.w, p.gauge->drawn.width); ++x)
                fb_.put(p.x + x, p.y + y, p.gauge->drawn.at(x, y));
    return fb_;
}

std::optional<Panel::Hit> Panel::gauge_at(int panel_x, int panel_y) const
{
    for (const Place &p : places())
        if (panel_x >= p.x && panel_y >= p.y && panel_x < p.x + p.w && panel_y < p.y + p.h)
            return Hit{p.gauge, panel_x - p.x, panel_y - p.y};
    return std::nullopt;
}

} // namespace panelhost
