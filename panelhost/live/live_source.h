// live_source.h - a flight source fed as it flies: FlightGear packets, NMEA
// sentences (plain or Condor's), Condor 3's UDP datagrams, gpsd reports or
// X-Plane's RREF answers arrive on reader threads, the panel takes the
// latest state at each frame. One source may take two inputs of one sim
// (Condor's NMEA position and its UDP instruments). Counts what it accepted
// and what it dropped, and knows how long ago the last good data came.
//
// LXWP0 carries the last second's six vario readings: the source plays them
// one after the other over the second after the sentence, so the needle
// moves six times a second where the sentence comes once.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "nmea_sentences.h"
#include "sources/aircraft_state.h"
#include "sources/flarm_traffic.h"
#include "xplane_packet.h"

namespace panelhost {

enum class LiveProtocol { kFgfs, kNmea, kCondor, kCondorUdp, kGpsd, kXplane };

// "fgfs", "nmea", "condor", "condor-udp", "gpsd", "xplane".
const char *protocol_name(LiveProtocol protocol);

struct LiveCounts {
    uint64_t accepted = 0; // packets or sentences that changed the state
    uint64_t rejected = 0; // malformed, bad checksum, out of range: dropped
    uint64_t ignored = 0;  // good NMEA sentences of kinds the panel does not read
};

class LiveSource : public FlightSource {
public:
    using Clock = std::chrono::steady_clock;

    // `condor_version`: the Condor whose NMEA dialect kCondor reads (1 to 3).
    explicit LiveSource(LiveProtocol protocol, int condor_version = 2);

    // One line (a datagram for kCondorUdp) of the source's own protocol as
    // it arrived (any thread).
    void take_line(std::string_view line, Clock::time_point arrival = Clock::now());
    // The same for an input of another protocol the source combines.
    void take(LiveProtocol input, std::string_view data, Clock::time_point arrival = Clock::now());
    // Input dropped before it was read (too long, say): counted as rejected.
    void reject(const std::string &reason);

    // The latest state that arrived, taken as the state at t_s (a feed
    // runs in real time: its latest is its now); the simulator's own clock
    // rides along in sim_time_s where the packet carries one. nullopt
    // before the first good line.
    std::optional<AircraftState> state_at(double t_s) override;
    // The state as it stands at `now` (the vario readings played so far).
    std::optional<AircraftState> state_now(Clock::time_point now) const;

    LiveCounts counts() const;
    // Rises with every accepted line and every vario reading played after
    // it: tells a frame whether the state changed since it last looked.
    uint64_t sequence(Clock::time_point now) const;
    std::optional<uint64_t> sequence() const override;
    // Seconds since the last accepted line; nullopt before the first.
    std::optional<double> seconds_since_data(Clock::time_point now = Clock::now()) const;
    // When the line behind the current state arrived.
    Clock::time_point last_arrival() const;
    // The reason the last rejected line was dropped.
    std::string last_rejection() const;

    LiveProtocol protocol() const { return protocol_; }
    // Where the vario shown comes from, for a feed that has a choice
    // ("LXWP0", "UDP vario"); empty until one arrived.
    std::string vario_source() const;
    // The Condor whose NMEA dialect the source reads from now on.
    void set_condor_version(int condor_version);

    // A FLARM sees at most some fifty targets; more in one second is not one.
    static constexpr size_t kMaxFlarmTargets = 64;

private:
    bool read_traffic(std::string_view sentence, AircraftState &next, bool &used);
    // Which of the samples plays at `now`.
    int sample_index(Clock::time_point now) const;

    LiveProtocol protocol_;
    NmeaDialect dialect_;
    xplane::Values xplane_;
    VarioSamples samples_;
    Clock::time_point samples_from_{};
    Clock::time_point last_condor_udp_{};
    const char *vario_source_ = "";
    mutable std::mutex mutex_;
    std::optional<AircraftState> state_;
    LiveCounts counts_;
    Clock::time_point last_arrival_{};
    std::string last_rejection_;
};

} // namespace panelhost
