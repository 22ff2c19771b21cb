#include "frame_loop.h"

#include <algorithm>
#include <cmath>

#include "platform_clock.h"
#include "stop_signal.h"

namespace panelhost {

namespace {

// A sleeping loop looks for stop signals this often.
constexpr auto kSignalCheck = std::chrono::milliseconds(50);

} // namespace

FrameLoop::FrameLoop(Host &host) : host_(host) {}

void FrameLoop::set_clock_ms(uint64_t ms)
{
    clock_ms_ = ms;
    platform_clock_set_ms(ms);
}

void FrameLoop::add_frame_input(FrameInput input)
{
    inputs_.push_back(std::move(input));
}

int FrameLoop::add_presenter(Presenter present, bool shows_frames)
{
    presenters_.push_back({next_presenter_id_, std::move(present), shows_frames});
    return next_presenter_id_++;
}

void FrameLoop::remove_presenter(int id)
{
    std::erase_if(presenters_, [id](const PresenterEntry &p) { return p.id == id; });
}

void FrameLoop::set_waiter(Waiter waiter, Waker waker)
{
    std::lock_guard<std::mutex> lock(wake_mutex_);
    waiter_ = std::move(waiter);
    waker_ = std::move(waker);
}

void FrameLoop::wake()
{
    std::lock_guard<std::mutex> lock(wake_mutex_);
    woken_ = true;
    if (waker_)
        waker_();
    woken_cv_.notify_all();
}

void FrameLoop::request_stop(StopReason reason)
{
    if (stop_ == StopReason::none)
        stop_ = reason;
}

void FrameLoop::clear_stop()
{
    if (stop_ != StopReason::signal)
        stop_ = StopReason::none;
}

StopReason FrameLoop::stop_reason()
{
    stopping();
    return stop_;
}

bool FrameLoop::stopping()
{
    if (stop_ == StopReason::none) {
        if (const int s = stop_signal(); s != 0) {
            stop_ = StopReason::signal;
            signal_number_ = s;
        }
    }
    return stop_ != StopReason::none;
}

void FrameLoop::wait_until(Pacer::Clock::time_point deadline, bool wakeable)
{
    if (waiter_) {
        // A waiter may return early (its waker, a window's event): only a
        // wake the caller asked for ends the wait before the deadline.
        do
            waiter_(deadline);
        while (Pacer::Clock::now() < deadline && !stopping() && !(wakeable && woken_));
        return;
    }
    std::unique_lock<std::mutex> lock(wake_mutex_);
    while (!stopping() && !(wakeable && woken_)) {
        const auto now = Pacer::Clock::now();
        if (now >= deadline)
            return;
        woken_cv_.wait_for(lock, std::min<Pacer::Clock::duration>(deadline - now, kSignalCheck));
    }
}

void FrameLoop::wait_for_frame(Pacer::Clock::time_point tick, Pacer::Clock::time_point earliest)
{
    for (;;) {
        const auto now = Pacer::Clock::now();
        if (now >= tick || stopping())
            return;
        if (woken_ && now >= earliest)
            return;
        // Woken too soon after the last frame: the frame waits until the
        // earliest moment, as a tick would.
        wait_until(woken_ ? earliest : tick, true);
    }
}

void FrameLoop::run_frame(bool draw, bool still, bool paced)
{
    // Pilot input first: a paced frame waits for its time handling the
    // window's events, so that a press lands between frames, where a
    // script's press does.
    bool show = !quiet_ && std::any_of(presenters_.begin(), presenters_.end(),
                                       [](const PresenterEntry &p) { return p.shows_frames; });
    if (paced) {
        // The frame drawn for panel time T shows when T has come; frames
        // faster than the display are updated but not shown.
        const auto due = pacer_.due(clock_ms_);
        wait_until(due);
        show = pacer_.should_show(due, Pacer::Clock::now());
    }
    const auto started = Pacer::Clock::now();
    if (!still)
        for (const FrameInput &input : inputs_)
            input(clock_ms_);
    host_.frame(draw || show);
    // Quiet frames (a seek flying ahead) reach only the presenters that
    // watch: a recorder keeps its record, nobody draws.
    const FrameInfo info{clock_ms_, draw || show, still, started};
    for (const PresenterEntry &p : presenters_)
        if (show || !p.shows_frames)
            p.present(info);
    for (const Presenter &observe : observers_)
        observe(info);
}

void FrameLoop::add_frame_observer(Presenter observe)
{
    observers_.push_back(std::move(observe));
}

void FrameLoop::hold_while_paused()
{
    while (pacer_.paused() && hold_frame()) {
    }
}

bool FrameLoop::hold_frame()
{
    if (stopping())
        return false;
    wait_until(Pacer::Clock::now() + pacer_.refresh_period());
    if (between_frames_)
        between_frames_();
    if (stopping())
        return false;
    run_frame(true, true, false);
    return !stopping();
}

bool FrameLoop::frame(bool draw)
{
    if (stopping())
        return false;
    if (frame_budget_ == 0) {
        request_stop(StopReason::budget);
        return false;
    }
    --frame_budget_;
    const bool paced = paced_ && !quiet_;
    run_frame(draw, false, paced);
    if (paced) {
        if (between_frames_)
            between_frames_();
        hold_while_paused();
    }
    return !stopping();
}

bool FrameLoop::run_real_time(double seconds, double frames_per_second)
{
    using Clock = Pacer::Clock;
    const auto period = frames_per_second > 0
                            ? std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(1.0 / frames_per_second))
                            : pacer_.refresh_period();
    const bool forever = seconds < 0;
    const auto start = Clock::now();
    const auto end = forever ? Clock::time_point::max()
                             : start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    pacer_.unpair();
    // The cadence goes on from the last call's frame unless that is more
    // than a period ago: then the ticks start from now.
    auto last = last_real_time_frame_;
    if (last + period < start) {
        last = start;
        last_frame_woken_early_ = false;
    }
    for (;;) {
        const auto tick = last + period;
        // Frames until no whole tick fits before the end.
        if (!forever && tick > end + period / 2)
            break;
        // A wake brings the frame forward to half a period after a frame
        // on its tick, but only to a whole period after a frame that was
        // itself brought forward: input faster than the frame rate never
        // runs frames faster than it.
        wait_for_frame(tick, last + (last_frame_woken_early_ ? period : period / 2));
        if (stopping())
            return false;
        // A frame on its tick keeps the ticks' grid; a woken one starts
        // it anew.
        const auto now = Clock::now();
        last_frame_woken_early_ = woken_ && now < tick;
        last = last_frame_woken_early_ ? now : tick;
        woken_ = false;
        last_real_time_frame_ = last;
        if (frame_budget_ == 0) {
            request_stop(StopReason::budget);
            return false;
        }
        --frame_budget_;
        set_clock_ms(pacer_.clock_now(clock_ms_));
        run_frame(true, false, false);
        if (pacer_.paused()) {
            hold_while_paused();
            pacer_.unpair();
        }
        // After a stall (or a pause) the ticks pick up from now instead of
        // rushing to catch up.
        if (const auto now = Clock::now(); last + period < now) {
            last = now;
            last_frame_woken_early_ = false;
        }
    }
    return !stopping();
}

} // namespace panelhost
