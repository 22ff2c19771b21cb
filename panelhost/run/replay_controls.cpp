#include "replay_controls.h"

#include <algorithm>
#include <chrono>
#include <ostream>

#include "clock_text.h"

namespace panelhost {

namespace {

constexpr double kMinuteS = 60;
// How often a seek under way shows its progress on the strip.
constexpr auto kProgressPeriod = std::chrono::milliseconds(100);
// N and B skip what is this close, so that a repeated press moves on.
constexpr double kMomentSlackS = 2;

} // namespace

ReplayControls::ReplayControls(FrameLoop &loop, FlightPlayer &player, const IgcFlight &flight, PanelWindow &window,
                               std::function<std::vector<double>()> moments, std::ostream &out)
    : loop_(loop), player_(player), window_(window), moments_(std::move(moments)), out_(out), timeline_(flight)
{
    window_.on_key([this](WindowKey k) { key(k); });
    window_.on_footer_press([this](int x) { seek(timeline_.time_at(x)); });
    // The strip follows every frame shown (never the quiet frames of a
    // seek: drawing it is the dearest part of such a frame); it shows from
    // the next present on.
    presenter_ = loop_.add_presenter([this](const FrameInfo &frame) { redraw_strip(frame); }, true);
    loop_.set_between_frames([this] { run_seeks(); });
    // A long seek hands the window its events every slice: a key or a click
    // acts at once, and another seek takes over from where this one got.
    player_.on_seek_progress([this](double flight_time_s) { return seek_slice(flight_time_s); });
    redraw_strip(FrameInfo{loop_.clock_ms(), true, true});
    window_.present();
    out_ << "replay: H shows the keys" << std::endl;
}

ReplayControls::~ReplayControls()
{
    player_.on_seek_progress({});
    loop_.set_between_frames({});
    loop_.remove_presenter(presenter_);
    window_.set_footer(nullptr);
    window_.on_key({});
    window_.on_footer_press({});
}

void ReplayControls::run_seeks()
{
    while (pending_seek_s_ && loop_.stop_reason() == StopReason::none) {
        const double t = *pending_seek_s_;
        pending_seek_s_.reset();
        state_.seeking_to_s = t;
        // The pilot's presses on the gauges wait for the landing: made in
        // the middle of the flying they would belong to no frame.
        window_.take_gauge_input(false);
        player_.seek(t);
        window_.take_gauge_input(true);
        state_.seeking_to_s.reset();
    }
}

bool ReplayControls::seek_slice(double flight_time_s)
{
    if (!window_.handle_events())
        loop_.request_stop(StopReason::closed);
    if (pending_seek_s_ || loop_.stop_reason() != StopReason::none)
        return false;
    // The strip's progress a few times a second: drawing it and the window
    // costs the seek's frames more than the events do.
    const auto now = std::chrono::steady_clock::now();
    if (now - last_progress_shown_ >= kProgressPeriod) {
        draw_strip(flight_time_s);
        window_.present();
        last_progress_shown_ = now;
    }
    return true;
}

void ReplayControls::redraw_strip(const FrameInfo &)
{
    draw_strip(player_.flight_time_s());
}

void ReplayControls::draw_strip(double flight_time_s)
{
    state_.flight_time_s = flight_time_s;
    state_.speed = loop_.pacer().speed();
    state_.paused = loop_.pacer().paused();
    window_.set_footer(&timeline_.draw(loop_.host().panel().width(), state_, moments_()));
}

void ReplayControls::seek(double t_s)
{
    t_s = std::clamp(t_s, 0.0, timeline_.duration_s());
    out_ << "replay: seek to " << clock_text(t_s) << std::endl;
    pending_seek_s_ = t_s;
}

void ReplayControls::step_to_moment(bool forward)
{
    std::vector<double> at = moments_();
    at.insert(at.end(), timeline_.climbs().begin(), timeline_.climbs().end());
    std::sort(at.begin(), at.end());
    const double now = player_.flight_time_s();
    if (forward) {
        const auto next = std::upper_bound(at.begin(), at.end(), now + kMomentSlackS);
        if (next != at.end())
            seek(*next);
    } else {
        const auto next = std::lower_bound(at.begin(), at.end(), now - kMomentSlackS);
        if (next != at.begin())
            seek(*std::prev(next));
    }
}

void ReplayControls::key(WindowKey k)
{
    Pacer &pacer = loop_.pacer();
    // Where the flight is going: a seek asked or under way counts as done.
    const double now = pending_seek_s_.value_or(state_.seeking_to_s.value_or(player_.flight_time_s()));
    switch (k) {
    case WindowKey::space:
        pacer.set_paused(!pacer.paused());
        out_ << "replay: " << (pacer.paused() ? "paused at " : "playing from ") << clock_text(player_.flight_time_s())
             << std::endl;
        break;
    case WindowKey::plus:
    case WindowKey::up:
        pacer.set_speed(Pacer::faster(pacer.speed()));
        out_ << "replay: speed " << Pacer::speed_text(pacer.speed()) << std::endl;
        break;
    case WindowKey::minus:
    case WindowKey::down:
        pacer.set_speed(Pacer::slower(pacer.speed()));
        out_ << "replay: speed " << Pacer::speed_text(pacer.speed()) << std::endl;
        break;
    case WindowKey::left: seek(now - kMinuteS); break;
    case WindowKey::right: seek(now + kMinuteS); break;
    case WindowKey::page_up: seek(now - 10 * kMinuteS); break;
    case WindowKey::page_down: seek(now + 10 * kMinuteS); break;
    case WindowKey::home: seek(0); break;
    case WindowKey::end: seek(timeline_.duration_s()); break;
    case WindowKey::n: step_to_moment(true); break;
    case WindowKey::b: step_to_moment(false); break;
    case WindowKey::h:
    case WindowKey::f1:
        state_.show_keys = !state_.show_keys;
        if (state_.show_keys)
            out_ << "replay keys: " << Timeline::keys_text() << std::endl;
        break;
    case WindowKey::q:
    case WindowKey::enter:
        if (state_.ended)
            loop_.request_stop(StopReason::closed);
        break;
    }
}

void ReplayControls::hold_at_end()
{
    bool said = false;
    while (loop_.stop_reason() == StopReason::none) {
        const double left = timeline_.duration_s() - player_.flight_time_s();
        state_.ended = left <= 1e-3 && !pending_seek_s_;
        if (state_.ended && !said) {
            out_ << "panelhost run: the flight has ended; Q quits the window" << std::endl;
            said = true;
        }
        // Sent back by a seek: play on to the end.
        if (!state_.ended && !pending_seek_s_ && !loop_.pacer().paused()) {
            if (!player_.fly(left))
                break;
            continue;
        }
        loop_.hold_frame();
    }
}

} // namespace panelhost
