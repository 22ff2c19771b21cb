// replay_controls.h - the pilot's hand on a replay in the window: keys to
// pause, change the speed and move through the flight, and the timeline
// strip under the panel (click or drag on it to move there).
//
//   Space            pause / resume (frames keep running, no flight time passes)
//   + - (Up Down)    speed, 1/4x to 256x
//   Left Right       1 minute back / ahead;  PgUp PgDn: 10 minutes
//   Home End         the start / the end of the flight
//   N B              the next / previous telling moment or start of a climb
//   H F1             the keys, in the strip
//   Q Enter          at the end of the flight: quit (Esc quits any time)
//
// Every move through the flight goes through one function, seek(), which
// the frame loop carries out between frames. A seek ahead flies the frames
// in between quiet, at the speed of a headless replay; meanwhile the
// window keeps taking keys and clicks (Esc, Space, another seek) and the
// strip shows how far it got.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

#include "drive/frame_loop.h"
#include "panel_window.h"
#include "sources/flight_commands.h"
#include "timeline.h"

namespace panelhost {

class ReplayControls {
public:
    // `moments` gives the telling moments found so far, in flight seconds.
    // What the controls do is said on `out` ("replay: paused at 0:12:34").
    ReplayControls(FrameLoop &loop, FlightPlayer &player, const IgcFlight &flight, PanelWindow &window,
                   std::function<std::vector<double>()> moments, std::ostream &out);
    ~ReplayControls();
    ReplayControls(const ReplayControls &) = delete;
    ReplayControls &operator=(const ReplayControls &) = delete;

    // After the flight's script: the window stays at the last fix, every
    // control working (a seek back plays on to the end), until the pilot
    // quits or the loop stops.
    void hold_at_end();

    // Moves the flight to `t_s` between frames: the one route of every seek.
    void seek(double t_s);

private:
    void key(WindowKey key);
    void step_to_moment(bool forward);
    void redraw_strip(const FrameInfo &frame);
    void draw_strip(double flight_time_s);
    // Between frames: carries out the seeks asked, the last one asked last.
    void run_seeks();
    // During a seek's flying: the window's events and the strip's progress;
    // false when the seek should end where it got (another asked, or quit).
    bool seek_slice(double flight_time_s);

    FrameLoop &loop_;
    FlightPlayer &player_;
    PanelWindow &window_;
    std::function<std::vector<double>()> moments_;
    std::ostream &out_;
    Timeline timeline_;
    Timeline::State state_;
    std::optional<double> pending_seek_s_;
    bool quit_ = false;
    int presenter_ = 0;
    std::chrono::steady_clock::time_point last_progress_shown_{};
};

} // namespace panelhost
