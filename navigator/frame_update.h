// frame_update.h - the navigator's heartbeat: the update callback of the
// title line, first element of the gauge, run once per panel frame.
#pragma once

#include <cstdint>

// Minimum whole seconds of the panel clock between two recomputes of the
// navigation figures.
constexpr uint32_t update_interval_s = 2;
// Proximity limits for the point on the screen, in kilometres whatever the
// display unit: below close_to_km the unit is close to it (zone 1), below
// arrival_km it has arrived (zone 2).
constexpr double close_to_km = 2.0;
constexpr double arrival_km = 0.5;

// Each frame: rewrites the status files; while powered, recomputes the
// navigation figures when due, keeps the proximity zone and the stopwatch,
// and writes the current page's texts. `source` is the title line's
// MODULE_VAR; its value is returned unchanged.
double frame_update(void *source);
