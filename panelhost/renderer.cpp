#include "renderer.h"

#include <cmath>
#include <cstring>

#include "element_state.h"

namespace panelhost {

namespace {

// A slot's value as an offset in pixels; NaN and infinities draw at 0.
double offset_of(double value, double scale)
{
    const double v = value * scale;
    return std::isfinite(v) ? v : 0.0;
}

void draw_element(ELEMENT_HEADER *e, Framebuffer &fb, TextRenderer &text)
{
    const PANEL_ELEMENT_STATE *state = e->host_state;
    if (state == nullptr)
        return;
    const Picture *picture = state->pictures.empty() ? nullptr : &state->pictures[0];
    const PIXPOINT at = e->position;
    switch (e->kind) {
    case ELEMENT_KIND_STATIC_IMAGE:
        if (picture != nullptr)
            blit(fb, *picture, at.x, at.y);
        break;
    case ELEMENT_KIND_NEEDLE:
        // The needle's picture points right (3 o'clock) from its pivot.
        if (picture != nullptr)
            blit_rotated(fb, *picture, e->second_point.x + 0.5, e->second_point.y + 0.5, at.x + 0.5, at.y + 0.5,
                         state->needle_deg - 90.0);
        break;
    case ELEMENT_KIND_STRING: {
        const auto &str = *reinterpret_cast<const ELEMENT_STRING *>(e);
        const std::string shown =
            str.text != nullptr ? std::string(str.text, strnlen(str.text, static_cast<size_t>(str.char_count)))
                                : std::string();
        text.draw(fb, str, shown);
        break;
    }
    case ELEMENT_KIND_SLIDER: {
        const auto &slider = *reinterpret_cast<const ELEMENT_SLIDER *>(e);
        if (picture != nullptr)
            blit(fb, *picture, at.x + offset_of(state->values[0], slider.source_x.scale),
                 at.y + offset_of(state->values[1], slider.source_y.scale));
        break;
    }
    case ELEMENT_KIND_ICON:
        if (state->picture >= 0 && static_cast<size_t>(state->picture) < state->pictures.size())
            blit(fb, state->pictures[static_cast<size_t>(state->picture)], at.x, at.y);
        break;
    case ELEMENT_KIND_SPRITE: {
        const auto &sprite = *reinterpret_cast<const ELEMENT_SPRITE *>(e);
        if (picture == nullptr)
            break;
        // Unturned, the texture's top left sits on the position plus the
        // shift; it turns about its texture centre, counter-clockwise for
        // positive values.
        const double cx = e->second_point.x, cy = e->second_point.y;
        const double rotation = offset_of(state->values[2], sprite.source_rotation.scale);
        blit_rotated(fb, *picture, cx, cy, at.x + offset_of(state->values[0], sprite.source_x.scale) + cx,
                     at.y + offset_of(state->values[1], sprite.source_y.scale) + cy, -rotation);
        break;
    }
    default:
        break;
    }
}

} // namespace

void render_elements(ELEMENT_HEADER *root, Framebuffer &fb, TextRenderer &text)
{
    fb.reset(root->picture_size.x, root->picture_size.y);
    walk_elements(root, [&](ELEMENT_HEADER *e) { draw_element(e, fb, text); });
}

} // namespace panelhost
