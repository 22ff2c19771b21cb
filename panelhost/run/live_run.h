// live_run.h - `panelhost run --fgfs PORT` / `--nmea ADDRESS`: the whole panel
// flown from a live feed, in the window (--window) or headless, keeping the
// panel's picture, the navigator's status files and the session's record
// (flight.igc, flight.csv: live_recorder.h) in the output folder, until the
// window closes or SIGINT/SIGTERM.
#pragma once

#include <iosfwd>
#include <string>

#include "live_session.h"
#include "nmea_outputs.h"
#include "serve_commands.h"

namespace panelhost {

struct LiveRunSetup {
    std::string modules;   // the gauge modules' folder
    std::string waypoints; // ROUTICA.dat or SeeYou CUP for the navigator
    std::string home;      // a CUP file's home point; empty: its first airfield
    std::string out_dir;   // "" for ./panel-live-YYYYMMDD-HHMMSS
    bool force = false;    // replace the run the out_dir folder holds
    bool window = false;
    MapperSettings mapper; // --wind, --units, --vario
    ServeOptions serve;    // --serve [ADDR:]PORT
    NmeaOutOptions nmea_out; // --nmea-out ADDRESS
};

// Returns 0 after a clean end, 2 after a message on `err` for a feed, a
// folder or a module that cannot be used.
int run_live_panel(const LiveRunSetup &setup, const LiveOptions &live, std::ostream &out, std::ostream &err);

} // namespace panelhost
