// sim_switch.h - the panel's lamp switch (364) kept in step with the sim's
// own switch. The pilot's click asks for a state, not a toggle: the wish is
// sent at once and again every kResendInterval until the sim's echo has
// shown that state for kSettle without a break, and meanwhile the panel
// shows the wish. A lost packet is sent again, a stale echo (the sim
// answering before it read the wish) does not end the wait, and two quick
// clicks leave the sim where the second put the panel.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace panelhost {

class SimSwitch {
public:
    using Clock = std::chrono::steady_clock;
    // Sends the state wanted to the sim; false when it could not go out
    // (it is tried again at the next resend).
    using Send = std::function<bool(bool on)>;
    static constexpr Clock::duration kResendInterval = std::chrono::milliseconds(100);
    static constexpr Clock::duration kSettle = std::chrono::milliseconds(300);

    explicit SimSwitch(Send send) : send_(std::move(send)) {}

    // The pilot set the panel's switch to `on`.
    void choose(bool on, Clock::time_point now);
    // At each frame: the sim's switch as it last echoed (nullopt while the
    // sim sent none). Sends again when due; returns the state the panel
    // shows while a wish is under way (nullopt when none is, and the panel
    // follows the sim).
    std::optional<bool> update(std::optional<bool> echoed, Clock::time_point now);
    bool pending() const { return wanted_.has_value(); }
    // Wishes sent, first sends and resends together.
    unsigned long sends() const { return sends_; }

private:
    void send(Clock::time_point now);

    Send send_;
    std::optional<bool> wanted_;
    Clock::time_point last_send_{};
    std::optional<Clock::time_point> matched_since_;
    unsigned long sends_ = 0;
};

} // namespace panelhost
