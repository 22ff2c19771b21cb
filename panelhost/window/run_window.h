// run_window.h - the panel in a desktop window (SDL2): the entry point for
// every command that shows the panel on screen.
//
// The window shows Host::panel() at its layout size, scaled to fit when the
// user resizes it (aspect kept, smooth filtering, black bars). Each frame
// takes the one frame path of the ScriptRunner (frame inputs, the host's
// frame, then this window as the presenter), and is paced to the display's
// refresh rate. The mouse reaches the gauges as their mouse rectangles say;
// F12 or S saves a PNG of the panel in the picture folder; Esc, closing the
// window, SIGINT or SIGTERM end it cleanly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "script_runner.h"

namespace panelhost {

struct WindowOptions {
    std::string title = "panelhost - F12 or S saves a picture, Esc quits";
    // A script to run in the window first, its frames paced so that wall
    // time follows the panel clock; "" for none.
    std::string script_file;
    // End when the script ends, with its status, instead of staying live.
    bool exit_after_script = false;
    // Where the picture key saves (panel-YYYYMMDD-HHMMSS-mmm.png).
    std::string picture_folder = ".";
    // Asked every frame: what the title adds while something is wrong (a
    // stalled live feed), "" while all is well.
    std::function<std::string()> status;
    // Called after each frame is shown (a server sending it to browsers).
    std::function<void()> each_frame;
};

// A driver's work before each live frame: given the panel clock of that
// frame (it follows real time), it may set variables or advance a flight;
// returns false to end the window as if the user closed it.
using WindowStep = std::function<bool(uint64_t clock_ms)>;

// Opens the window at the size of host.panel() as laid out now (load the
// gauges or the layout first), runs options.script_file if any, then runs
// live frames with the panel clock following real time, continuing from
// the runner's clock, until the user closes the window or `step` returns
// false. Returns 0 after a clean end; 2 after printing a message to stderr
// when there is no display, the window cannot be made, or the script fails
// (FILE:LINE: message). The runner's presenter is cleared on return.
int run_window(Host &host, ScriptRunner &runner, const WindowOptions &options, const WindowStep &step = {});

} // namespace panelhost
