// flying_state.h - whether the aircraft is flying or standing on the
// ground, from its ground speed and climb. Standing still means a ground
// speed below kStillSpeedMs and a climb within kStillClimbMs; the state
// changes only after the new condition has held for a while (hysteresis),
// so a slow moment in a thermal or a pause while taxiing does not flip it:
// landed after kLandedAfterS standing still, flying after kFlyingAfterS
// moving. The first sample decides at once, so a flight that starts in
// the air or on the ground reads right from its first frame.
#pragma once

namespace panelhost {

class FlyingState {
public:
    static constexpr double kStillSpeedMs = 2.5;
    static constexpr double kStillClimbMs = 0.5;
    static constexpr double kLandedAfterS = 10.0;
    static constexpr double kFlyingAfterS = 3.0;

    // One sample at time t_s; climb may be NaN when unknown (then speed
    // alone decides). Returns whether the aircraft is flying.
    bool update(double t_s, double ground_speed_ms, double climb_ms);
    bool flying() const { return flying_; }
    void reset();

private:
    bool started_ = false;
    bool flying_ = true;
    double changing_since_s_ = 0; // when the opposite condition began
    bool changing_ = false;
};

} // namespace panelhost
