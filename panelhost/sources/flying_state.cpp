#include "flying_state.h"

#include <cmath>

namespace panelhost {

void FlyingState::reset()
{
    *this = FlyingState();
}

bool FlyingState::update(double t_s, double ground_speed_ms, double climb_ms)
{
    if (std::isnan(ground_speed_ms))
        return flying_;
    const bool still = ground_speed_ms < kStillSpeedMs && !(std::fabs(climb_ms) >= kStillClimbMs);
    if (!started_) {
        started_ = true;
        flying_ = !still;
        changing_ = false;
        return flying_;
    }
    if (still != flying_) {
        changing_ = false; // the current state's condition holds
        return flying_;
    }
    if (!changing_) {
        changing_ = true;
        changing_since_s_ = t_s;
    }
    if (t_s - changing_since_s_ >= (flying_ ? kLandedAfterS : kFlyingAfterS)) {
        flying_ = !flying_;
        changing_ = false;
    }
    return flying_;
}

} // namespace panelhost
