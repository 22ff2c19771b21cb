// flight_commands.h - the script commands that fly a recorded flight:
//   flight FILE      loads an IGC log and sets the panel clock to its first fix
//   fly SECONDS      flies on by SECONDS of flight time, at the panel's frame rate
//   press NAME BUTTON  clicks a named button of a gauge (ON, GO, LEFT, UP,
//                    DOWN, RIGHT on routica_nav; LAMP on tavo6)
// and the command-line settings they take (--fps, --wind, --units, --vario).
#pragma once

#include <iosfwd>
#include <string>

#include "script_runner.h"
#include "state_mapper.h"

namespace panelhost {

struct FlightOptions {
    double fps = 18.0;     // frames per second of flight time
    MapperSettings mapper; // --wind, --units, --vario
};

// "DIR/SPEED": the direction the wind blows from in degrees (0 to 360) and
// its speed in knots. Throws std::invalid_argument with a message.
FixedWind parse_wind(const std::string &text);
// "metric", "nautical" or "imperial" as a UnitSystem; throws std::invalid_argument.
int parse_units(const std::string &text);

// Adds `flight`, `fly` and `press` to the runner; the flight feeds the
// variables through a frame input. Malformed log lines are reported on `err`.
void add_flight_commands(ScriptRunner &runner, const FlightOptions &options, std::ostream &err);

} // namespace panelhost
