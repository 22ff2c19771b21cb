#include "live_source.h"

#include "fgfs_packet.h"
#include "nmea_sentences.h"

namespace panelhost {

void LiveSource::take_line(std::string_view line, Clock::time_point arrival)
{
    std::lock_guard lock(mutex_);
    // NMEA sentences each carry a part of the state and add to what came
    // before; a FlightGear packet carries the whole state.
    AircraftState next = state_.value_or(AircraftState{});
    std::string reason;
    bool used = false;
    if (protocol_ == LiveProtocol::kFgfs) {
        double sim_time_s = 0;
        used = parse_fgfs_packet(line, next, sim_time_s, reason);
        if (used)
            next.sim_time_s = sim_time_s;
    } else {
        switch (read_nmea_sentence(line, next)) {
        case NmeaResult::kUsed: used = true; break;
        case NmeaResult::kIgnored: ++counts_.ignored; return;
        case NmeaResult::kRejected: reason = "bad sentence"; break;
        }
    }
    if (!used) {
        ++counts_.rejected;
        last_rejection_ = reason;
        return;
    }
    ++counts_.accepted;
    state_ = next;
    last_arrival_ = arrival;
}

std::optional<AircraftState> LiveSource::state_at(double)
{
    std::lock_guard lock(mutex_);
    return state_;
}

LiveCounts LiveSource::counts() const
{
    std::lock_guard lock(mutex_);
    return counts_;
}

std::optional<uint64_t> LiveSource::sequence() const
{
    std::lock_guard lock(mutex_);
    return counts_.accepted;
}

std::optional<double> LiveSource::seconds_since_data(Clock::time_point now) const
{
    std::lock_guard lock(mutex_);
    if (counts_.accepted == 0)
        return std::nullopt;
    return std::chrono::duration<double>(now - last_arrival_).count();
}

LiveSource::Clock::time_point LiveSource::last_arrival() const
{
    std::lock_guard lock(mutex_);
    return last_arrival_;
}

std::string LiveSource::last_rejection() const
{
    std::lock_guard lock(mutex_);
    return last_rejection_;
}

} // namespace panelhost
