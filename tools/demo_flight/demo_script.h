// demo_script.h - the pilot's button presses for a demo flight, as a panel
// script: `panelhost run` loads the panel and the flight, then runs it.
#pragma once

#include <iosfwd>

#include "demo_pilot.h"
#include "task_route.h"

namespace demoflight {

// Switches the navigator on, selects, declares and starts task `letter` on
// the ground, then flies the flight through, advancing the task at each turn
// point a few seconds after the glider has passed it.
void write_demo_script(std::ostream &out, const TaskRoute &route, char letter, const DemoFlight &flight);

} // namespace demoflight
