#include "nmea_stream.h"

#include "flarm_writer.h"

namespace panelhost {

namespace {

// The vario history kept: a little over the second the samples span.
constexpr double kVarioHistoryS = 1.5;

} // namespace

void NmeaStream::applied(const AircraftState &s, const DerivedValues &d, double t_s)
{
    const double step = t_s - t_s_;
    if (!state_ || !(step >= 0 && step <= kMaxStepS))
        vario_.clear();
    state_ = s;
    derived_ = d;
    t_s_ = t_s;
    fresh_ = true;
    if (!vario_.empty() && vario_.back().t_s == t_s)
        vario_.back().ms = d.vario_ms;
    else
        vario_.push_back({t_s, d.vario_ms});
    while (vario_.size() > 1 && vario_.front().t_s < t_s - kVarioHistoryS)
        vario_.pop_front();
}

Lxwp0Values NmeaStream::lxwp0_values() const
{
    Lxwp0Values v;
    const AircraftState &s = *state_;
    v.ias_kt = derived_.airspeed_kt;
    v.baro_altitude_m = known(s.pressure_altitude_m) ? s.pressure_altitude_m : s.altitude_m;
    // The reading in force at each sixth of the last second, oldest first.
    for (size_t i = 0; i < v.vario_ms.size(); ++i) {
        const double at = t_s_ - static_cast<double>(v.vario_ms.size() - 1 - i) / 6.0;
        double reading = vario_.front().ms;
        for (const VarioReading &r : vario_)
            if (r.t_s <= at + 1e-9)
                reading = r.ms;
        v.vario_ms[i] = reading;
    }
    v.heading_deg = s.track_deg;
    v.wind_from_deg = derived_.wind_from_deg;
    v.wind_speed_kt = derived_.wind_speed_kt;
    return v;
}

std::string NmeaStream::due(double now_s, const UtcStamp &utc)
{
    if (!state_)
        return {};
    std::string out;
    const bool position_due =
        !last_position_s_ || now_s - *last_position_s_ >= kHoldPeriodS ||
        (fresh_ && now_s - *last_position_s_ >= 1.0 / kPositionHz - 1e-3);
    if (position_due) {
        out += format_rmc(*state_, utc);
        out += format_gga(*state_, utc);
        out += format_pgrmz(known(state_->pressure_altitude_m) ? state_->pressure_altitude_m : state_->altitude_m);
        last_position_s_ = now_s;
        fresh_ = false;
    }
    // Traffic as the FLARM reported it, each report once, after a position.
    if (state_->traffic && state_->traffic != sent_traffic_ && last_position_s_) {
        out += format_pflau(state_->traffic->status);
        for (const FlarmTarget &target : state_->traffic->targets)
            out += format_pflaa(target);
        sent_traffic_ = state_->traffic;
    }
    // On a cadence of its own, so frames that come a little late do not
    // stretch the period; one far behind (a stall) starts it afresh.
    if (!next_lxwp0_s_ || now_s >= *next_lxwp0_s_) {
        out += format_lxwp0(lxwp0_values());
        const bool on_cadence = next_lxwp0_s_ && now_s - *next_lxwp0_s_ < kLxwp0PeriodS;
        next_lxwp0_s_ = (on_cadence ? *next_lxwp0_s_ : now_s) + kLxwp0PeriodS;
    }
    return out;
}

} // namespace panelhost
