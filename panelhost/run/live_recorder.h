// live_recorder.h - the record of a live session in its output folder, as a
// flight recorder would keep it: flight.igc (igc_recorder.h), one B record a
// second, and flight.csv (flight_csv.h), one row a second. It listens to
// each state the mapper applies. The record's clock runs with the source's
// own (FlightGear's elapsed time, say) where its data carries one, else
// with the panel's; the UTC is the wall clock at the first state plus that
// clock's run since, so a feed replayed faster than real time records its
// own timeline. Where the source's clock jumps ahead of the panel's by
// more than kMaxClockLeadS, or goes back by more than kMaxClockBackS (the
// sim restarted, a replay skipped, a glitch), the record goes on in a new
// segment: the break counts as the panel's time across it, no row is
// filled for the seconds skipped, and the log says so. Each B record and
// each row is written through to the file as it is made, so that a run
// killed outright leaves its record whole up to its last second.
// The CSV's ground speed and track are the source's, else derived from its
// positions (track_from_positions.h).
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <optional>

#include "flight_csv.h"
#include "panel_host.h"
#include "sources/igc_recorder.h"
#include "sources/state_mapper.h"
#include "track_from_positions.h"

namespace panelhost {

class LiveRecorder {
public:
    using WallClock = std::chrono::system_clock;

    static constexpr double kMaxClockLeadS = 5;
    static constexpr double kMaxClockBackS = 1;
    // Breaks of the clock reported one by one; past these, only counted.
    static constexpr int kMaxBreakReports = 10;

    // Opens `dir`/flight.igc and `dir`/flight.csv; std::runtime_error when
    // they cannot be made. Breaks of the source's clock are told to `log`.
    // `now` gives the UTC wall clock, `panel_clock_s` the panel's running
    // time in seconds (a steady clock: a live panel runs in real time); both
    // for tests.
    LiveRecorder(Host &host, const std::filesystem::path &dir, std::ostream &log,
                 std::function<WallClock::time_point()> now = {}, std::function<double()> panel_clock_s = {});

    // One applied state (MapperSettings::on_applied). `t_s` is the mapper's
    // time, the source's own clock where it has one: the break of that
    // clock is measured against the panel's.
    void applied(const AircraftState &s, const DerivedValues &derived, double t_s);
    // Flushes both files; false with `error` set when a write failed.
    bool finish(std::string &error);

    long fixes() const { return igc_.fixes(); }
    long rows() const { return csv_.rows(); }
    // The record's clock segments: 1, and one more for each break.
    int segments() const { return breaks_ + 1; }
    // What the CSV holds in memory (none of its rows).
    size_t csv_memory_bytes() const { return csv_.memory_bytes(); }
    std::filesystem::path igc_path() const { return igc_path_; }
    std::filesystem::path csv_path() const { return csv_.path(); }

private:
    // Advances the record's clock to the state at panel time `t_s`.
    void follow_clock(const AircraftState &s, double t_s);
    void report_break(double from_s, double to_s);

    FlightCsv csv_;
    std::filesystem::path igc_path_;
    std::ofstream igc_file_;
    IgcRecorder igc_;
    std::function<WallClock::time_point()> now_;
    std::function<double()> panel_clock_s_;
    std::ostream &log_;
    bool started_ = false;
    double start_epoch_s_ = 0;           // UTC at the first state, seconds since 1970
    double record_s_ = 0;                // the record's clock: seconds since the first state
    double last_t_s_ = 0;                // the panel's clock at the last state
    double last_sim_s_ = kUnknown;       // the source's clock when it last changed
    double last_sim_t_s_ = 0;            // the panel's clock then
    int breaks_ = 0;
    long next_second_ = 0;
    TrackFromPositions track_; // for a source that sends no ground speed or track
};

} // namespace panelhost
