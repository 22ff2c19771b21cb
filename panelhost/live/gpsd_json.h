// gpsd_json.h - gpsd's JSON reports, one object a line, as its protocol
// document describes them. The panel reads the TPV (time-position-velocity)
// report: mode (1 no fix, 2 2D, 3 3D), lat, lon (degrees), altMSL (or the
// older alt, metres), speed (m/s over ground), track (degrees true) and
// climb (m/s). Other reports (VERSION, DEVICES, WATCH, SKY, ...) are
// recognised by their class and ignored.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sources/aircraft_state.h"

namespace panelhost {

// The command that asks gpsd to stream its JSON reports.
constexpr std::string_view kGpsdWatch = "?WATCH={\"enable\":true,\"json\":true};\n";
// gpsd's longest reports (SKY with many satellites) stay below this.
constexpr size_t kMaxGpsdLine = 16384;

enum class GpsdResult { kUsed, kIgnored, kRejected };

// Reads one report. kUsed: a TPV whose fields went into `state` (a TPV
// without a fix changes nothing and is used too); kIgnored: a well-formed
// report of another class; kRejected, with `reason`: not a JSON object, no
// class, nesting deeper than a report has, a TPV field of the wrong type or
// out of range.
GpsdResult read_gpsd_report(std::string_view line, AircraftState &state, std::string &reason);

} // namespace panelhost
