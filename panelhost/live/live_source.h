// live_source.h - a flight source fed as it flies: FlightGear packets or
// NMEA sentences arrive on a reader thread, the panel takes the latest state
// at each frame. Counts what it accepted and what it dropped, and knows how
// long ago the last good data came.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "sources/aircraft_state.h"

namespace panelhost {

enum class LiveProtocol { kFgfs, kNmea };

struct LiveCounts {
    uint64_t accepted = 0; // packets or sentences that changed the state
    uint64_t rejected = 0; // malformed, bad checksum, out of range: dropped
    uint64_t ignored = 0;  // good NMEA sentences of kinds the panel does not read
};

class LiveSource : public FlightSource {
public:
    using Clock = std::chrono::steady_clock;

    explicit LiveSource(LiveProtocol protocol) : protocol_(protocol) {}

    // One line as it arrived (any thread).
    void take_line(std::string_view line, Clock::time_point arrival = Clock::now());

    // The latest state that arrived, taken as the state at t_s (a feed
    // runs in real time: its latest is its now); the simulator's own clock
    // rides along in sim_time_s where the packet carries one. nullopt
    // before the first good line.
    std::optional<AircraftState> state_at(double t_s) override;

    LiveCounts counts() const;
    // Rises by one with every accepted line; tells a frame whether the state
    // changed since it last looked.
    std::optional<uint64_t> sequence() const override;
    // Seconds since the last accepted line; nullopt before the first.
    std::optional<double> seconds_since_data(Clock::time_point now = Clock::now()) const;
    // When the line behind the current state arrived.
    Clock::time_point last_arrival() const;
    // The reason the last rejected line was dropped.
    std::string last_rejection() const;

private:
    LiveProtocol protocol_;
    mutable std::mutex mutex_;
    std::optional<AircraftState> state_;
    LiveCounts counts_;
    Clock::time_point last_arrival_{};
    std::string last_rejection_;
};

} // namespace panelhost
