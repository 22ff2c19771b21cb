// run_command.h - `panelhost run`, the main job: flies a flight log through
// the whole panel (the bundled demo when no flight is named) and keeps
// pictures of the telling moments, a contact sheet of them, a CSV of the
// variables and the navigator's screen once per flight second, and the
// navigator's status files, all in one output folder.
#pragma once

#include <iosfwd>
#include <string>

#include "serve_commands.h"

#include "live_session.h"
#include "nmea_outputs.h"
#include "sources/flight_commands.h"

namespace CLI {
class App;
}

namespace panelhost {

struct RunOptions {
    std::string flight;    // an IGC file; empty: the demo flight
    std::string waypoints; // ROUTICA.dat or SeeYou CUP for the navigator; empty: the demo's
    std::string home;      // a CUP file's home point; empty: its first airfield
    std::string script;    // presses and flying; empty: the demo's, or switch on and fly it all
    std::string task;      // fly this task of the waypoint file: its letter or a CUP task's name
    std::string out_dir;   // empty: a new ./panel-run-YYYYMMDD-HHMMSS
    bool force = false;    // replace the run the --out folder holds
    bool window = false;   // fly it live in the window
    double speed = 20;     // in the window or served: flight seconds per wall-clock second
    ServeOptions serve;    // --serve [ADDR:]PORT
    NmeaOutOptions nmea_out; // --nmea-out ADDRESS: paced like a served run
};

// The `run` subcommand and its options, filling `options`.
CLI::App *add_run_subcommand(CLI::App &app, RunOptions &options);

// Where the host finds its modules and its data folder (whose demo/ holds
// the demo flight, its script and its waypoint file).
struct HostFolders {
    std::string modules;
    std::string data;
};

// Runs it; returns the exit status: 0, or 2 after a message on `err` for a
// bad option, file or script line.
// `live` gives the audio variometer's settings (on by default in the
// window); the run's script may also listen to live feeds.
int run_panel(const RunOptions &options, const HostFolders &folders, const FlightOptions &flight_options,
              const LiveOptions &live, std::ostream &out, std::ostream &err);

} // namespace panelhost
