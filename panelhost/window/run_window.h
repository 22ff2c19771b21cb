// run_window.h - the panel in a desktop window (SDL2): the entry point for
// every command that shows the panel on screen.
//
// The window shows Host::panel() at its layout size, scaled to fit when the
// user resizes it (aspect kept, smooth filtering, black bars). It joins the
// frame loop for as long as it is open: as a presenter (each frame shown
// when its time has come), as the loop's waiter (between frames it handles
// its events: the mouse reaches the gauges as their mouse rectangles say,
// F12 or S saves a PNG of the panel in the picture folder), and Esc or
// closing it stops the loop (StopReason::closed). SIGINT and SIGTERM stop
// the loop through the host's one stop-signal handler.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "drive/frame_loop.h"
#include "script_runner.h"

namespace panelhost {

class PanelWindow;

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
    // Called each frame once the window has shown it, with when the
    // panel's pixels went to its texture (before the wait for the
    // display's refresh): a benchmark's floor.
    std::function<void(std::chrono::steady_clock::time_point uploaded)> presented;
};

// A window joined to a frame loop for as long as it lives: its presenter,
// its waiter and pacing at the display's refresh period. Throws WindowError
// (panel_window.h) when there is no display or the window cannot be made.
class LoopWindow {
public:
    LoopWindow(FrameLoop &loop, const WindowOptions &options);
    ~LoopWindow();
    LoopWindow(const LoopWindow &) = delete;
    LoopWindow &operator=(const LoopWindow &) = delete;

    PanelWindow &window() { return *window_; }

private:
    FrameLoop &loop_;
    std::unique_ptr<PanelWindow> window_;
    int presenter_ = 0;
    bool was_paced_ = false;
};

// Opens the window at the size of the runner's panel as laid out now (load
// the gauges or the layout first), runs options.script_file if any, then
// runs live frames with the panel clock following real time, continuing
// from the runner's clock, until the user closes the window or a stop
// signal. Returns 0 after a clean end; 2 after printing a message to stderr
// when there is no display, the window cannot be made, or the script fails
// (FILE:LINE: message).
int run_window(ScriptRunner &runner, const WindowOptions &options);

} // namespace panelhost
