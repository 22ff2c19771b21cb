// needle_motion.h - where a needle element points for a value, and how far
// it may turn towards that in one update.
#pragma once

#include "panel_abi.h"

namespace panelhost {

// Direction of `point` seen from `pivot`, in degrees clockwise from
// 12 o'clock, 0 to below 360.
double direction_deg(PIXPOINT pivot, PIXPOINT point);

// Direction for `value` on a needle's scale: interpolated between the
// directions of the two scale points around the value, with whole turns
// added so that directions grow along the scale (a needle that goes round
// its dial more than once). Values outside the scale take the end points;
// a value that is not a number gives the first point.
double scale_direction_deg(const ELEMENT_NEEDLE &needle, double value);

// The shown direction after one update: `shown` turned towards `target` by
// at most `max_turn_deg` (no limit when max_turn_deg is 0 or less).
double turn_towards(double shown, double target, double max_turn_deg);

} // namespace panelhost
