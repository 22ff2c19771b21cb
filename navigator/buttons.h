// buttons.h - the navigator's six push buttons.
//
// Each is a mouse callback of the gauge's mouse list: it ignores the click
// point, changes the page, cursor, target and task fields of `navigator`
// (and, through the waypoint lookups, `selected_point`), and returns the
// mouse flags it was given. None checks `powered` except ON: with the unit
// off the buttons still act on the state and nothing is shown.
#pragma once

#include "panel_abi.h"

int32_t press_on(PIXPOINT *point, uint32_t flags);
int32_t press_go(PIXPOINT *point, uint32_t flags);
int32_t press_left(PIXPOINT *point, uint32_t flags);
int32_t press_right(PIXPOINT *point, uint32_t flags);
int32_t press_up(PIXPOINT *point, uint32_t flags);
int32_t press_down(PIXPOINT *point, uint32_t flags);

// Whether `index` names one of the points loaded from the file. Only such an
// index is ever made the navigation target by a button.
bool is_loaded_point(int32_t index);
