// w27_vario - the variometer.
//
// Reads host variable 65, the vertical speed as 256 times the dial reading,
// and produces the needle sprite's rotation in degrees (counter-clockwise
// positive, so a climb gives a negative angle and turns the needle up from
// the zero mark at 9 o'clock). The scale is 21 degrees per unit within two
// units of zero and 17 beyond, with stops at 6 units.
#include <cmath>

#include "gauge_skeleton.h"
#include "module_imports.h"

namespace {

constexpr double kReadingPerValue = 0.00390625; // 1/256
constexpr double kReadingMax = 6.0;
constexpr double kReadingMin = -6.0;
constexpr double kReadingMinLimited = -5.999999999;

struct ScalePoint {
    int reading; // dial units
    int angle;   // degrees
};

constexpr ScalePoint vario_scale[5] = {{-6, -110}, {-2, -42}, {0, 0}, {2, 42}, {6, 110}};

MODULE_VAR vertical_speed = {65, 0, 0.0};

double vario_needle_angle(void *)
{
    panel_host()->lookup_var(&vertical_speed);
    double a = vertical_speed.value * kReadingPerValue;
    // A reading that is not a number leaves the needle on the zero mark.
    if (std::isnan(a))
        return 0.0;
    if (a > kReadingMax)
        a = kReadingMax;
    if (a < kReadingMin)
        a = kReadingMinLimited;
    int k = 1;
    while (k < 4 && vario_scale[k].reading < a)
        ++k;
    const ScalePoint &lo = vario_scale[k - 1];
    const ScalePoint &hi = vario_scale[k];
    const int slope = (hi.angle - lo.angle) / (hi.reading - lo.reading);
    const double e = a > 0 ? lo.angle + (a - lo.reading) * slope : hi.angle + (a - hi.reading) * slope;
    return -e;
}

ELEMENT_STATIC_IMAGE vario_cover = {{
    .kind = ELEMENT_KIND_STATIC_IMAGE, .bitmap_id = 0x1003, .position = {0, 0}, .second_point = {0, 0},
    .draw_flags = 1, .children = nullptr, .failure = nullptr, .instrumentation_flags = 0,
    .picture_size = {0, 0}, .host_state = nullptr,
}};

ELEMENT_HEADER *const vario_needle_children[] = {&vario_cover.header, nullptr};

ELEMENT_SPRITE vario_needle = {
    .header = {.kind = ELEMENT_KIND_SPRITE, .bitmap_id = 0x2000, .position = {0, 0}, .second_point = {128, 128},
               .draw_flags = 3, .children = vario_needle_children, .failure = nullptr,
               .instrumentation_flags = 0, .picture_size = {0, 0}, .host_state = nullptr},
    .source_x = {{0, 0, 0.0}, nullptr, 1.0},
    .source_y = {{0, 0, 0.0}, nullptr, 1.0},
    .source_rotation = {{0, 0, 0.0}, vario_needle_angle, 1.0},
    .texture_scale_x = 1.0,
    .texture_scale_y = 1.0,
};

ELEMENT_HEADER *const vario_dial_children[] = {&vario_needle.header, nullptr};

ELEMENT_STATIC_IMAGE vario_dial = {{
    .kind = ELEMENT_KIND_STATIC_IMAGE, .bitmap_id = 0x1000, .position = {0, 0}, .second_point = {0, 0},
    .draw_flags = 1, .children = vario_dial_children, .failure = nullptr, .instrumentation_flags = 0,
    .picture_size = {0, 0}, .host_state = nullptr,
}};

ELEMENT_HEADER *vario_root = &vario_dial.header;

MODULE_VAR *const vario_module_vars[] = {&vertical_speed};

} // namespace

GAUGEHDR gauge_header = standard_gauge_header(GAUGE_VERSION_610, "w27_vert_speeda", &vario_root, 40);

const GAUGE_CONTENT gauge_content = {
    .own_mouse_list = nullptr,
    .module_vars = vario_module_vars,
    .module_var_count = 1,
    .after_generate = nullptr,
};
