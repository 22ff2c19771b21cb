// nmea_outputs.h - the panel's NMEA output: one table of sinks
// (nmea_sinks.h) fed by one stream (nmea_stream.h), wired into a command
// once:
//   listen_to(mapper)  every state any source applies (a replay, a live
//                      link) reaches the stream, whatever else listens;
//   attach(loop)       a presenter of the frame loop sends what is due
//                      after each frame, still frames too (a paused replay
//                      keeps its position on the line).
// `--nmea-out ADDRESS` (repeatable) opens sinks from the command line,
// `serve-nmea ADDRESS` from a script.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "drive/frame_loop.h"
#include "nmea_sinks.h"
#include "nmea_stream.h"
#include "sources/flight_commands.h"

namespace CLI {
class App;
}

namespace panelhost {

class ScriptRunner;

struct NmeaOutOptions {
    std::vector<std::string> addresses; // --nmea-out ADDRESS, each
};

void add_nmea_out_option(CLI::App &command, NmeaOutOptions &options);

// The UTC a sentence carries for a frame at panel clock `clock_ms`.
using UtcClock = std::function<UtcStamp(uint64_t clock_ms)>;
// The wall clock's UTC (a live sim flies now).
UtcStamp wall_utc();
// A replay's UTC: the flight's date and the panel clock as its time of
// day (a seek takes the time with it); the wall's while no flight is loaded.
UtcClock replay_utc_clock(std::shared_ptr<FlightPlayer> player);

class NmeaOutputs {
public:
    // Opens every address of the options; NmeaOutError for a bad one.
    explicit NmeaOutputs(const NmeaOutOptions &options = {});

    void open(const std::string &address);
    bool empty() const { return sinks_.empty(); }
    // Chains the stream onto the mapper's on_applied (keeping what was there).
    void listen_to(MapperSettings &mapper);
    // Presents after each frame of `loop`, stamped by `clock` (default: the wall's).
    void attach(FrameLoop &loop, UtcClock clock = {});
    // What attach() does after a frame: sends what is due at wall time now.
    void present(uint64_t clock_ms);
    // Feeds the stream directly (benchmarks, tests without a mapper).
    NmeaStream &stream() { return stream_; }
    const std::vector<std::unique_ptr<NmeaSink>> &sinks() const { return sinks_; }
    // A line per sink: readers and sentences dropped.
    void print_counts(std::ostream &out) const;

private:
    // New clients are taken, and gone ones let go, this often.
    static constexpr double kServicePeriodS = 0.1;

    std::vector<std::unique_ptr<NmeaSink>> sinks_;
    NmeaStream stream_;
    double last_service_s_ = -1e9;
    UtcClock clock_;
};

// `serve-nmea ADDRESS`: opens one more sink from a script.
void add_nmea_out_commands(ScriptRunner &runner, NmeaOutputs &outputs);

} // namespace panelhost
