// pacer.h - when a frame is due in wall time. One pairing of the panel
// clock with the wall clock, at a speed (flight seconds per wall second),
// serves every driver:
//   - frames whose clock a script sets (`frame`, `fly`) are due when their
//     panel time has come (due());
//   - frames whose clock follows the wall (live links, the idle window)
//     take the panel time that has come (clock_now());
//   - frames faster than the display are shown only a refresh apart
//     (should_show()).
// A pause holds the panel clock; a change of speed or a jump of the clock
// pairs the two clocks anew, so nothing rushes to catch up.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace panelhost {

class Pacer {
public:
    using Clock = std::chrono::steady_clock;

    // The speeds the pacer plays; the pilot's keys step through the powers
    // of two between them (1/4x, 1/2x, 1x, 2x ... 256x), real time among them.
    static constexpr double kMinSpeed = 0.25;
    static constexpr double kMaxSpeed = 256;
    // The next step up or down from `speed` (which may lie between steps),
    // kept within the range.
    static double faster(double speed);
    static double slower(double speed);
    // "1x", "256x", "1/4x", "20x".
    static std::string speed_text(double speed);

    explicit Pacer(double speed = 1.0);

    // Flight seconds per wall second, clamped to kMinSpeed..kMaxSpeed
    // outside 1 (drivers choose their own default); pairs anew from the
    // clock's current value.
    double speed() const { return speed_; }
    void set_speed(double speed);

    // While paused no panel time passes; the frame loop keeps showing
    // still frames a refresh apart.
    bool paused() const { return paused_; }
    void set_paused(bool paused);

    // The display's refresh period (default 1/60 s).
    Clock::duration refresh_period() const { return refresh_period_; }
    void set_refresh_period(Clock::duration period) { refresh_period_ = period; }

    // When the frame for panel time `clock_ms` is due. The first call, a
    // clock set back, or a jump of more than a few seconds ahead of the
    // pairing pairs `clock_ms` with now.
    Clock::time_point due(uint64_t clock_ms);
    // The panel time that has come now, for a clock that follows the wall;
    // the first call pairs `clock_ms` with now and returns it.
    uint64_t clock_now(uint64_t clock_ms);
    // Forgets the pairing: the next due() or clock_now() starts a new one
    // (after a seek, a pause or a long stall).
    void unpair() { paired_ = false; }

    // Whether a frame due at `due` is worth showing at `now`: on time, or a
    // refresh period since the last frame shown. Notes it as shown if so.
    bool should_show(Clock::time_point due, Clock::time_point now);

private:
    void pair(uint64_t clock_ms, Clock::time_point now);

    double speed_;
    bool paused_ = false;
    Clock::duration refresh_period_;
    bool paired_ = false;
    uint64_t origin_ms_ = 0;
    Clock::time_point origin_{};
    uint64_t last_ms_ = 0;
    Clock::time_point last_shown_{};
};

} // namespace panelhost
