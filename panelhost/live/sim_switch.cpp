#include "sim_switch.h"

namespace panelhost {

void SimSwitch::choose(bool on, Clock::time_point now)
{
    wanted_ = on;
    matched_since_.reset();
    send(now);
}

void SimSwitch::send(Clock::time_point now)
{
    last_send_ = now;
    ++sends_;
    send_(*wanted_);
}

std::optional<bool> SimSwitch::update(std::optional<bool> echoed, Clock::time_point now)
{
    if (!wanted_)
        return std::nullopt;
    if (echoed == wanted_) {
        if (!matched_since_)
            matched_since_ = now;
        // The echo held the wish long enough after the last send for any
        // answer made before the sim read it to have come and gone.
        if (now - *matched_since_ >= kSettle && now - last_send_ >= kSettle) {
            const bool shown = *wanted_;
            wanted_.reset();
            matched_since_.reset();
            return shown;
        }
    } else {
        matched_since_.reset();
        if (now - last_send_ >= kResendInterval)
            send(now);
    }
    return wanted_;
}

} // namespace panelhost
