// window_command.h - `panelhost window`: the panel of a layout in a window,
// optionally running a script in it first.
#pragma once

#include <functional>
#include <string>

#include "live_session.h"
#include "nmea_outputs.h"
#include "run_window.h"
#include "serve_commands.h"

namespace CLI {
class App;
}

namespace panelhost {

struct WindowCommandOptions {
    std::string panel_file; // "" for the default glider layout
    WindowOptions window;
    LiveOptions live; // --fgfs, --nmea, --audio-vario (on by default here)
    ServeOptions serve; // --serve [ADDR:]PORT
    MapperSettings mapper; // --wind, --units, --vario for every live feed
    NmeaOutOptions nmea_out; // --nmea-out ADDRESS
};

// Adds the `window` subcommand and its options to `app`.
CLI::App *add_window_command(CLI::App &app, WindowCommandOptions &options);

// Loads the layout's gauges from `module_dir` and runs the window; returns
// the exit status (2 after a message for a faulty layout or module).
// `add_commands` adds the script commands of other drivers (flights),
// their states listened to by the NMEA output, and returns the flight
// player whose clock stamps the output (null for none).
using AddCommands = std::function<std::shared_ptr<FlightPlayer>(ScriptRunner &, NmeaOutputs &)>;
int run_window_command(const WindowCommandOptions &options, const std::string &module_dir,
                       const AddCommands &add_commands = {});

} // namespace panelhost
