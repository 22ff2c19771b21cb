#include "renderer.h"

#include <algorithm>
#include <cmath>

#include "element_state.h"
#include "units.h"

namespace panelhost {

namespace {


// A slot's value as an offset in pixels; NaN and infinities draw at 0.
double offset_of(double value, double scale)
{
    const double v = value * scale;
    return std::isfinite(v) ? v : 0.0;
}

// A coordinate the host can draw at: anything far off the picture is held
// just outside it, so no conversion overflows.
int pixel_coordinate(double v)
{
    return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
}

// A picture turned clockwise by `clockwise_deg` about its point `pivot`,
// which lands on `at` of the gauge (both in continuous pixel coordinates,
// a pixel's centre at +0.5).
struct Turned {
    double pivot_x, pivot_y, at_x, at_y, clockwise_deg;
};

// What an element shows, from its state; and where. A string's text is
// not copied here: it is compared in place with the drawn one (see
// looks_as_drawn), as most frames change no text.
struct Shape {
    ElementLook look;
    pixman_box32_t box{0, 0, 0, 0};
};

// The gauge pixels a turned picture part of `width` x `height` can touch.
pixman_box32_t turned_box(int width, int height, const Turned &t)
{
    const double a = t.clockwise_deg * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto &[px, py] : {std::pair{0, 0}, {width, 0}, {0, height}, {width, height}}) {
        const double dx = px - t.pivot_x, dy = py - t.pivot_y;
        const double x = c * dx - s * dy + t.at_x, y = s * dx + c * dy + t.at_y;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // One pixel more each way for the bilinear filter's reach.
    return {pixel_coordinate(std::floor(x0)) - 1, pixel_coordinate(std::floor(y0)) - 1,
            pixel_coordinate(std::ceil(x1)) + 1, pixel_coordinate(std::ceil(y1)) + 1};
}

// Picture n's opaque part placed with the picture's top left at x, y.
pixman_box32_t plain_box(const PANEL_ELEMENT_STATE &state, size_t n, int x, int y)
{
    if (n >= state.opaque.size())
        return {0, 0, 0, 0};
    const PIXBOX &o = state.opaque[n];
    return {x + o.x, y + o.y, x + o.x + o.width, y + o.y + o.height};
}

// The first picture's opaque part, or nullptr when it has none.
const PIXBOX *first_part(const PANEL_ELEMENT_STATE &state)
{
    return state.opaque.empty() || state.opaque[0].width == 0 ? nullptr : &state.opaque[0];
}

// A turn of the whole picture as a turn of its opaque part.
Turned of_part(Turned t, const PIXBOX &part)
{
    t.pivot_x -= part.x;
    t.pivot_y -= part.y;
    return t;
}

// Needle: the picture points right (3 o'clock) from its pivot; the pivot
// pixel's centre lands on the position pixel's centre.
Turned needle_turn(const ELEMENT_HEADER *e, const PANEL_ELEMENT_STATE &state)
{
    const double deg = std::isfinite(state.needle_deg) ? state.needle_deg : 0.0;
    return {e->second_point.x + 0.5, e->second_point.y + 0.5, e->position.x + 0.5, e->position.y + 0.5, deg - 90.0};
}

// Sprite: unturned, the texture's top left sits on the position plus the
// shift (whole pixels); it turns about its texture centre,
// counter-clockwise for positive values.
Turned sprite_turn(const ELEMENT_HEADER *e, const PANEL_ELEMENT_STATE &state)
{
    const auto &sprite = *reinterpret_cast<const ELEMENT_SPRITE *>(e);
    const double cx = e->second_point.x, cy = e->second_point.y;
    return {cx, cy,
            static_cast<double>(pixel_coordinate(e->position.x + offset_of(state.values[0], sprite.source_x.scale) + cx)),
            static_cast<double>(pixel_coordinate(e->position.y + offset_of(state.values[1], sprite.source_y.scale) + cy)),
            -offset_of(state.values[2], sprite.source_rotation.scale)};
}

PIXPOINT slider_at(const ELEMENT_HEADER *e, const PANEL_ELEMENT_STATE &state)
{
    const auto &slider = *reinterpret_cast<const ELEMENT_SLIDER *>(e);
    return {pixel_coordinate(e->position.x + offset_of(state.values[0], slider.source_x.scale)),
            pixel_coordinate(e->position.y + offset_of(state.values[1], slider.source_y.scale))};
}

Shape shape_of(const ELEMENT_HEADER *e, const PANEL_ELEMENT_STATE &state)
{
    Shape s;
    const PIXBOX *part = first_part(state);
    switch (e->kind) {
    case ELEMENT_KIND_STATIC_IMAGE:
        s.box = plain_box(state, 0, e->position.x, e->position.y);
        break;
    case ELEMENT_KIND_NEEDLE:
        if (part != nullptr) {
            const Turned t = of_part(needle_turn(e, state), *part);
            s.look.turn_deg = t.clockwise_deg;
            s.box = turned_box(part->width, part->height, t);
        }
        break;
    case ELEMENT_KIND_SPRITE:
        if (part != nullptr) {
            const Turned t = of_part(sprite_turn(e, state), *part);
            s.look.x = t.at_x;
            s.look.y = t.at_y;
            s.look.turn_deg = t.clockwise_deg;
            s.box = turned_box(part->width, part->height, t);
        }
        break;
    case ELEMENT_KIND_SLIDER: {
        const PIXPOINT at = slider_at(e, state);
        s.look.x = at.x;
        s.look.y = at.y;
        s.box = plain_box(state, 0, at.x, at.y);
        break;
    }
    case ELEMENT_KIND_ICON:
        s.look.picture = state.picture;
        if (state.picture >= 0)
            s.box = plain_box(state, static_cast<size_t>(state.picture), e->position.x, e->position.y);
        break;
    case ELEMENT_KIND_STRING: {
        const auto &str = *reinterpret_cast<const ELEMENT_STRING *>(e);
        s.box = {e->position.x, e->position.y, e->position.x + str.size.x, e->position.y + str.size.y};
        break;
    }
    default:
        break;
    }
    return s;
}

// Whether an element's shape `now` looks as it was last drawn.
bool looks_as_drawn(const ELEMENT_HEADER *e, const Shape &now, const PANEL_ELEMENT_STATE &state)
{
    const ElementLook &was = state.drawn_look;
    return now.look.x == was.x && now.look.y == was.y && now.look.turn_deg == was.turn_deg &&
           now.look.picture == was.picture && (e->kind != ELEMENT_KIND_STRING || state.text == was.text);
}

// Records `now` as the element's drawn look.
void keep_as_drawn(const ELEMENT_HEADER *e, const Shape &now, PANEL_ELEMENT_STATE &state)
{
    ElementLook &was = state.drawn_look;
    was.x = now.look.x;
    was.y = now.look.y;
    was.turn_deg = now.look.turn_deg;
    was.picture = now.look.picture;
    if (e->kind == ELEMENT_KIND_STRING && state.text != was.text)
        was.text = state.text;
    state.drawn = true;
    state.drawn_box = now.box;
}

void composite_plain(pixman_image_t *picture, pixman_image_t *dest, const pixman_box32_t &box)
{
    pixman_image_set_transform(picture, nullptr);
    pixman_image_composite32(PIXMAN_OP_OVER, picture, nullptr, dest, 0, 0, 0, 0, box.x1, box.y1, box.x2 - box.x1,
                             box.y2 - box.y1);
}

void composite_turned(pixman_image_t *picture, const Turned &t, pixman_image_t *dest, const pixman_box32_t &box)
{
    // pixman maps each gauge pixel's centre back into the picture: the
    // inverse turn about `at`, then onto the pivot.
    const double a = t.clockwise_deg * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    pixman_f_transform f{};
    f.m[0][0] = c, f.m[0][1] = s, f.m[0][2] = t.pivot_x - (c * t.at_x + s * t.at_y);
    f.m[1][0] = -s, f.m[1][1] = c, f.m[1][2] = t.pivot_y - (-s * t.at_x + c * t.at_y);
    f.m[2][2] = 1;
    pixman_transform_t fixed;
    pixman_transform_from_pixman_f_transform(&fixed, &f);
    pixman_image_set_transform(picture, &fixed);
    pixman_image_set_filter(picture, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_OVER, picture, nullptr, dest, box.x1, box.y1, 0, 0, box.x1, box.y1,
                             box.x2 - box.x1, box.y2 - box.y1);
    pixman_image_set_transform(picture, nullptr);
}

} // namespace

Renderer::Renderer(const std::string &font_path) : text_(font_path) {}

void Renderer::set_caching(bool on)
{
    caching_ = on;
    text_.set_caching(on);
}

void Renderer::draw_element(ELEMENT_HEADER *e, pixman_image_t *dest)
{
    PANEL_ELEMENT_STATE &state = *e->host_state;
    const pixman_box32_t &box = state.drawn_box;
    if (box.x1 >= box.x2 || box.y1 >= box.y2 || !repaint_.intersects(box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1))
        return;
    switch (e->kind) {
    case ELEMENT_KIND_STATIC_IMAGE:
    case ELEMENT_KIND_SLIDER:
        composite_plain(state.images[0].get(), dest, box);
        break;
    case ELEMENT_KIND_ICON:
        composite_plain(state.images[static_cast<size_t>(state.picture)].get(), dest, box);
        break;
    case ELEMENT_KIND_NEEDLE:
        composite_turned(state.images[0].get(), of_part(needle_turn(e, state), state.opaque[0]), dest, box);
        break;
    case ELEMENT_KIND_SPRITE:
        composite_turned(state.images[0].get(), of_part(sprite_turn(e, state), state.opaque[0]), dest, box);
        break;
    case ELEMENT_KIND_STRING:
        text_.draw(dest, *reinterpret_cast<const ELEMENT_STRING *>(e), state.text);
        break;
    default:
        break;
    }
}

void Renderer::draw(ELEMENT_HEADER *root, Framebuffer &fb, Region &damage)
{
    const int width = root->picture_size.x, height = root->picture_size.y;
    bool everything = !caching_;
    if (fb.width != width || fb.height != height) {
        fb.reset(width, height, 0);
        everything = true;
    }
    repaint_.clear();
    // Where each element's look changed: its old place and its new one.
    walk_elements(root, [&](ELEMENT_HEADER *e) {
        PANEL_ELEMENT_STATE *state = e->host_state;
        if (state == nullptr)
            return;
        const Shape now = shape_of(e, *state);
        if (!state->drawn) {
            everything = true; // a fresh install: nothing of the old drawing can be trusted
        } else if (!looks_as_drawn(e, now, *state)) {
            const pixman_box32_t &old = state->drawn_box;
            repaint_.add(old.x1, old.y1, old.x2 - old.x1, old.y2 - old.y1);
            repaint_.add(now.box.x1, now.box.y1, now.box.x2 - now.box.x1, now.box.y2 - now.box.y1);
        }
        keep_as_drawn(e, now, *state);
    });
    if (everything) {
        repaint_.clear();
        repaint_.add(0, 0, width, height);
    } else if (repaint_.empty()) {
        return; // nothing changed: most frames
    }
    repaint_.clip(0, 0, width, height);
    if (repaint_.empty())
        return;
    const PixmanImage dest = pixman_view(fb);
    pixman_image_set_clip_region32(dest.get(), repaint_.get());
    const pixman_color_t clear{0, 0, 0, 0};
    const auto boxes = repaint_.boxes();
    pixman_image_fill_boxes(PIXMAN_OP_SRC, dest.get(), &clear, boxes.count, boxes.first);
    walk_elements(root, [&](ELEMENT_HEADER *e) {
        if (e->host_state != nullptr)
            draw_element(e, dest.get());
    });
    damage.add(repaint_);
}

} // namespace panelhost
