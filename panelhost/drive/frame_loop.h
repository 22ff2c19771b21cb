// frame_loop.h - the one frame loop every driver calls (the script, the
// flight commands, the live links, the window, `run`): it owns the panel
// clock, the frame inputs, the presenters, the frame budget, the stop check
// and the pacing. One frame:
//
//   1. the stop check: a stop signal, a presenter that closed, or the
//      budget spent ends the loop (frame() returns false, runs nothing);
//   2. when paced, it waits until the frame's wall time has come (through
//      the waiter: a window handles its events meanwhile, so the pilot's
//      presses land between frames, as a script's do);
//   3. each frame input, in the order added, sets host variables for the
//      clock's time (a flight, a live link, the audio variometer);
//   4. Host::frame() updates every gauge, and draws them unless nobody
//      looks at this frame;
//   5. each presenter gets the frame (a window, a recorder, a web server);
//      a quiet frame (a seek flying ahead) reaches only the presenters
//      that watch (a recorder), never one that shows;
//   6. each frame observer gets it (the replay's checkpoints), paced,
//      unpaced or quiet alike;
//   7. while paused, still frames (no input, no panel time) run a refresh
//      apart, so the pilot can still page the navigator.
//
// Hooks for other parts, all to be set before frames run:
//   add_frame_input(FrameInput)   called with the clock before each frame
//   add_presenter(Presenter, ...) called after each frame; it reads the
//       composed panel with host().panel().compose() and what changed since
//       its last compose with host().panel().changed(); mouse input goes
//       in through host().panel().gauge_at() and host().press()/release()
//   set_waiter(Waiter, Waker)     how to wait until a deadline (default:
//       sleep, waking for stop signals) and how another thread cuts that
//       wait short
//   wake()                        any thread: new input has come (a live
//       packet); a real-time frame showing it runs at once
//   set_between_frames(fn)        run between paced frames and still frames:
//       where a driver acts on what the window's events asked (a seek)
//   request_stop(StopReason)      a presenter or driver ends the loop
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "pacer.h"
#include "panel_host.h"

namespace panelhost {

enum class StopReason {
    none,
    signal, // SIGINT, SIGTERM or SIGHUP (stop_signal.h)
    closed, // the user closed the window, or a presenter asked to end
    budget, // the frame budget is spent
};

// What a presenter learns of the frame it is handed.
struct FrameInfo {
    uint64_t clock_ms = 0;
    bool drawn = false; // the gauges were drawn this frame
    bool still = false; // a paused frame: no input ran, no panel time passed
    Pacer::Clock::time_point started{}; // when the frame began, before its input
};

class FrameLoop {
public:
    using FrameInput = std::function<void(uint64_t clock_ms)>;
    using Presenter = std::function<void(const FrameInfo &)>;
    using Waiter = std::function<void(Pacer::Clock::time_point deadline)>;
    using Waker = std::function<void()>;

    explicit FrameLoop(Host &host);
    FrameLoop(const FrameLoop &) = delete;
    FrameLoop &operator=(const FrameLoop &) = delete;

    Host &host() { return host_; }

    // The panel clock (also the modules' clock through the platform layer).
    uint64_t clock_ms() const { return clock_ms_; }
    void set_clock_ms(uint64_t ms);

    void add_frame_input(FrameInput input);
    // `shows_frames` false: a presenter that only watches (a headless
    // recorder) and has the host draw when it takes a picture; frames
    // nobody shows are then not drawn when the caller says so. Returns an
    // id for remove_presenter (a window that goes before the loop).
    int add_presenter(Presenter present, bool shows_frames = true);
    void remove_presenter(int id);
    // Called after every presenter, even while quiet, with the frame all
    // of them have seen: the replay's checkpoints, which must hold what
    // the presenters (a recorder) made of the frame.
    void add_frame_observer(Presenter observe);

    // One frame at the current clock; `draw` false skips the drawing when
    // no presenter shows frames. Returns false when the loop has stopped
    // (stop_reason() says why); callers that run many frames end then.
    bool frame(bool draw = true);
    // Frames with the clock following the wall (at the pacer's speed) for
    // `seconds` (forever when negative), `frames_per_second` of wall time,
    // or one per display refresh when 0. Returns false when stopped.
    // A wake() runs the next frame at once instead of on its tick, yet
    // never sooner than half a period after a frame on its tick, nor
    // sooner than a whole period after a frame a wake brought forward (so
    // a fast feed never runs frames faster than asked); the ticks then
    // follow on from it. Successive calls keep one cadence.
    bool run_real_time(double seconds, double frames_per_second = 0);
    // Any thread: input a frame should show has come. Cuts short the wait
    // of run_real_time(); other waits ignore it.
    void wake();

    // One still frame a display refresh from now: no input, no panel time;
    // the between-frames action runs first. For a driver that holds the
    // panel on screen (the end of a replay). False when stopped.
    bool hold_frame();
    void set_between_frames(std::function<void()> action) { between_frames_ = std::move(action); }
    // While quiet, frames run at once, drawn only when asked, and only
    // presenters that watch (not show) get them: a seek flying the frames
    // in between.
    void set_quiet(bool quiet) { quiet_ = quiet; }

    // Clock-set frames wait until their time has come (the window) or run
    // at once (headless, the default).
    void set_paced(bool paced) { paced_ = paced; }
    bool paced() const { return paced_; }
    Pacer &pacer() { return pacer_; }
    // `waker` (any thread) makes a wait of `waiter` return early; without
    // one, wakes are seen only when the wait ends.
    void set_waiter(Waiter waiter, Waker waker = {});

    // At most `frames` more frames; then the loop stops with
    // StopReason::budget. Fuzzing caps runs with it.
    void set_frame_budget(uint64_t frames) { frame_budget_ = frames; }

    void request_stop(StopReason reason);
    // Why the loop stopped (none while it runs); checks for a stop signal.
    StopReason stop_reason();
    // The signal behind StopReason::signal.
    int stop_signal_number() const { return signal_number_; }
    // Clears a stop asked by a presenter (not a signal), for a driver that
    // carries on after a window closed its script.
    void clear_stop();

private:
    bool stopping();
    // The one frame body. `paced`: waits for the frame's due time first
    // (handling the window's input meanwhile) and shows it only when on time.
    void run_frame(bool draw, bool still, bool paced);
    // `wakeable`: a wake() ends the wait early.
    void wait_until(Pacer::Clock::time_point deadline, bool wakeable = false);
    // Waits for the next real-time frame: `tick`, or a wake at or after
    // `earliest`.
    void wait_for_frame(Pacer::Clock::time_point tick, Pacer::Clock::time_point earliest);
    void hold_while_paused();

    struct PresenterEntry {
        int id;
        Presenter present;
        bool shows_frames;
    };

    Host &host_;
    uint64_t clock_ms_ = 0;
    std::vector<FrameInput> inputs_;
    std::vector<PresenterEntry> presenters_;
    std::vector<Presenter> observers_;
    int next_presenter_id_ = 1;
    bool paced_ = false;
    Pacer pacer_;
    Waiter waiter_;
    Waker waker_;
    std::mutex wake_mutex_; // guards waker_ against wake() from other threads
    std::condition_variable woken_cv_;
    std::atomic<bool> woken_{false};
    Pacer::Clock::time_point last_real_time_frame_{};
    bool last_frame_woken_early_ = false; // that frame ran before its tick
    std::function<void()> between_frames_;
    bool quiet_ = false;
    uint64_t frame_budget_ = UINT64_MAX;
    StopReason stop_ = StopReason::none;
    int signal_number_ = 0;
};

} // namespace panelhost
