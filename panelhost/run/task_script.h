// task_script.h - the presses that fly a task of the waypoint file, as a
// panel script: on the ground the navigator is switched on and the task
// selected, declared and started through its own buttons (docs/navigator.md,
// "Flying a task"); then, each time the flight has rounded the turn point
// flown to, the pilot's presses that move the task on to the next one
// (Right twice to the Task TP page, GO), as the demo's script does.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "routica_records.h"
#include "sources/igc_reader.h"

namespace panelhost {

// A --task that names no task of the file; what() says which it has.
struct TaskChoiceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The letter of the task `choice` names: a letter A to J (any case), or a
// CUP task's description (any case; `cup_task_names` in letter order).
// Throws TaskChoiceError naming `file_name` when the file has no such task
// or one whose turn points it lacks.
char task_letter(const std::string &choice, const RouticaFile &file, const std::vector<std::string> &cup_task_names,
                 const std::string &file_name);

// A turn point counts as rounded when the flight, having come within
// kRoundedRingKm of it (the navigator's "Close To" ring), leaves that ring
// again; the task moves on kAdvanceDelayS later, once the navigator has
// shown it.
inline constexpr double kRoundedRingKm = 2.0;
inline constexpr double kAdvanceDelayS = 8;

// The flight times (seconds from the first fix) at which the flight rounds
// the task's turn points in turn, up to the last but one (the finish needs
// no press); it stops at the first one the flight never rounds.
std::vector<double> rounding_times(const RouticaFile &file, char letter, const IgcFlight &flight);

// The whole script: select, declare and start task `letter`, fly, move on
// at each rounding, and fly to the flight's end at `length_s`.
std::string task_script(const RouticaFile &file, char letter, const IgcFlight &flight, double length_s);

} // namespace panelhost
