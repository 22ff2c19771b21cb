// w27_airspeed - the airspeed indicator in km/h.
//
// Reads host variable 61, the airspeed in knots, through the needle's own
// slot and returns km/h limited to 0..400; the host points the needle by
// the scale below, round the dial twice (0-200 and 200-400 km/h), turning
// it at most 6 degrees per update.
#include <cmath>

#include "gauge_skeleton.h"
#include "module_imports.h"

namespace {

constexpr double kKmhPerKnot = 1.8531833984418435;
constexpr double kKmhMax = 400.0;
constexpr double kKmhMin = 0.0;

double airspeed_kmh(void *source)
{
    double s = static_cast<MODULE_VAR *>(source)->value * kKmhPerKnot;
    if (s > kKmhMax)
        s = kKmhMax;
    if (s < kKmhMin)
        s = kKmhMin;
    // An airspeed that is not a number reads as standing still.
    if (std::isnan(s))
        s = 0.0;
    return s;
}

// For each speed in km/h, the point of the dial the needle points to.
const NEEDLE_SCALE_POINT airspeed_scale[20] = {
    {{151, 287}, 0, 0},   {{50, 250}, 50, 0},   {{19, 204}, 60, 0},   {{8, 150}, 70, 0},
    {{21, 96}, 80, 0},    {{97, 20}, 100, 0},   {{207, 90}, 120, 0},  {{284, 96}, 140, 0},
    {{282, 205}, 160, 0}, {{240, 260}, 180, 0}, {{150, 290}, 200, 0}, {{18, 215}, 225, 0},
    {{12, 105}, 250, 0},  {{79, 24}, 275, 0},   {{195, 14}, 300, 0},  {{275, 84}, 325, 0},
    {{285, 196}, 350, 0}, {{255, 247}, 375, 0}, {{148, 285}, 400, 0}, {{140, 280}, 450, 0},
};

ELEMENT_NEEDLE airspeed_needle = {
    .header = {.kind = ELEMENT_KIND_NEEDLE, .bitmap_id = 0x2000, .position = {150, 150}, .second_point = {3, 3},
               .draw_flags = 3, .children = nullptr, .failure = nullptr, .instrumentation_flags = 0,
               .picture_size = {0, 0}, .host_state = nullptr},
    .source = {{61, 0, 0.0}, airspeed_kmh, 1.0},
    .scale_points = airspeed_scale,
    .scale_point_count = 20,
    .max_degrees_per_update = 6.0,
    .aux_point = {111, 12},
};

ELEMENT_HEADER *const airspeed_dial_children[] = {&airspeed_needle.header, nullptr};

ELEMENT_STATIC_IMAGE airspeed_dial = {{
    .kind = ELEMENT_KIND_STATIC_IMAGE, .bitmap_id = 0x1000, .position = {0, 0}, .second_point = {0, 0},
    .draw_flags = 1, .children = airspeed_dial_children, .failure = nullptr, .instrumentation_flags = 0,
    .picture_size = {0, 0}, .host_state = nullptr,
}};

ELEMENT_HEADER *airspeed_root = &airspeed_dial.header;

// One help area over the whole gauge; nothing clickable.
MOUSERECT airspeed_mouse_list[] = {
    {MOUSE_RECT_PARENT, {0, 0, 0, 0}, -1, 41730, 0, nullptr},
    {MOUSE_RECT_END_OF_PARENT, {0, 0, 0, 0}, -1, 0, 0, nullptr},
    {MOUSE_RECT_END_OF_LIST, {0, 0, 0, 0}, -1, 0, 0, nullptr},
};

} // namespace

GAUGEHDR gauge_header = standard_gauge_header(GAUGE_VERSION_610, "w27_speed", &airspeed_root, 40);

const GAUGE_CONTENT gauge_content = {
    .own_mouse_list = airspeed_mouse_list,
    .module_vars = nullptr,
    .module_var_count = 0,
    .after_generate = nullptr,
};
