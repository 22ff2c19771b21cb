// w27_turn - the turn-and-slip indicator.
//
// Reads host variable 70 (turn rate; the needle's target is -0.05 degrees
// per unit) and 364 (while it reads exactly 0 the target is 0), and moves
// the needle towards the target by one whole degree per update, stopping at
// 40 degrees either side. The slip ball follows host variable 69 in its slot:
// 0.664 pixels right and 0.04 pixels up per unit, without limit.
#include <cmath>

#include "gauge_skeleton.h"
#include "module_imports.h"

namespace {

constexpr double kDegreesPerTurnUnit = -0.05;
constexpr double kNeedleStopDeg = 40.0;
constexpr double kBallPixelsPerUnit = 0.664;
constexpr double kBallRisePerUnit = -0.04;

MODULE_VAR turn_rate = {70, 0, 0.0};
MODULE_VAR turn_enable = {364, 0, 0.0};

// The needle's position in whole degrees; kept for the life of the module,
// through any number of kill and install cycles.
double turn_needle_position = 0.0;

double turn_needle_angle(void *)
{
    panel_host()->lookup_var(&turn_rate);
    panel_host()->lookup_var(&turn_enable);
    double target = turn_rate.value * kDegreesPerTurnUnit;
    if (turn_enable.value == 0.0)
        target = 0.0;
    // Both steps run every update; for a target between two whole numbers
    // they cancel at the lower one, so the needle settles without flicker.
    // A target that is not a number compares false both ways: the needle
    // holds where it is.
    if (target > turn_needle_position && turn_needle_position < kNeedleStopDeg)
        turn_needle_position += 1.0;
    if (target < turn_needle_position && turn_needle_position > -kNeedleStopDeg)
        turn_needle_position -= 1.0;
    return turn_needle_position;
}

double slip_ball_x(void *source)
{
    return static_cast<MODULE_VAR *>(source)->value * kBallPixelsPerUnit;
}

double slip_ball_y(void *source)
{
    return kBallRisePerUnit * std::fabs(static_cast<MODULE_VAR *>(source)->value);
}

ELEMENT_SLIDER slip_ball = {
    .header = {.kind = ELEMENT_KIND_SLIDER, .bitmap_id = 0x1003, .position = {114, 180}, .second_point = {0, 0},
               .draw_flags = 3, .children = nullptr, .failure = nullptr, .instrumentation_flags = 0,
               .picture_size = {0, 0}, .host_state = nullptr},
    .source_x = {{69, 0, 0.0}, slip_ball_x, 1.0},
    .source_y = {{69, 0, 0.0}, slip_ball_y, 1.0},
};

ELEMENT_HEADER *const turn_needle_children[] = {&slip_ball.header, nullptr};

ELEMENT_SPRITE turn_needle = {
    .header = {.kind = ELEMENT_KIND_SPRITE, .bitmap_id = 0x2000, .position = {0, 0}, .second_point = {125, 135},
               .draw_flags = 3, .children = turn_needle_children, .failure = nullptr,
               .instrumentation_flags = 0, .picture_size = {0, 0}, .host_state = nullptr},
    .source_x = {{0, 0, 0.0}, nullptr, 1.0},
    .source_y = {{0, 0, 0.0}, nullptr, 1.0},
    .source_rotation = {{5, 0, 0.0}, turn_needle_angle, 1.0},
    .texture_scale_x = 1.0,
    .texture_scale_y = 1.0,
};

ELEMENT_HEADER *const turn_dial_children[] = {&turn_needle.header, nullptr};

ELEMENT_STATIC_IMAGE turn_dial = {{
    .kind = ELEMENT_KIND_STATIC_IMAGE, .bitmap_id = 0x1000, .position = {0, 0}, .second_point = {0, 0},
    .draw_flags = 1, .children = turn_dial_children, .failure = nullptr, .instrumentation_flags = 0,
    .picture_size = {0, 0}, .host_state = nullptr,
}};

ELEMENT_HEADER *turn_root = &turn_dial.header;

// One help area over the whole gauge; nothing clickable.
MOUSERECT turn_mouse_list[] = {
    {MOUSE_RECT_PARENT, {0, 0, 0, 0}, -1, 40986, 0, nullptr},
    {MOUSE_RECT_END_OF_PARENT, {0, 0, 0, 0}, -1, 0, 0, nullptr},
    {MOUSE_RECT_END_OF_LIST, {0, 0, 0, 0}, -1, 0, 0, nullptr},
};

MODULE_VAR *const turn_module_vars[] = {&turn_rate, &turn_enable};

} // namespace

GAUGEHDR gauge_header = standard_gauge_header(GAUGE_VERSION_610, "w27_zatac1", &turn_root, 40);

const GAUGE_CONTENT gauge_content = {
    .own_mouse_list = turn_mouse_list,
    .module_vars = turn_module_vars,
    .module_var_count = 2,
    .after_generate = nullptr,
};
