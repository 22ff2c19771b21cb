// live_recorder.h - the record of a live session in its output folder, as a
// flight recorder would keep it: flight.igc (igc_recorder.h), one B record a
// second, and flight.csv (flight_csv.h), one row a second. It listens to
// each state the mapper applies. The session's clock is the source's own
// (FlightGear's elapsed time, say) where its data carries one, else the
// panel's; the UTC is the wall clock at the first state plus that clock's
// run since, so a feed replayed faster than real time records its own
// timeline. The CSV's ground speed and track are the source's, else
// derived from its positions (track_from_positions.h).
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

    // Opens `dir`/flight.igc and `dir`/flight.csv; std::runtime_error when
    // they cannot be made. `now` gives the UTC wall clock (for tests).
    LiveRecorder(Host &host, const std::filesystem::path &dir, std::function<WallClock::time_point()> now = {});

    // One applied state (MapperSettings::on_applied).
    void applied(const AircraftState &s, const DerivedValues &derived, double t_s);
    // Flushes both files; false with `error` set when a write failed.
    bool finish(std::string &error);

    long fixes() const { return igc_.fixes(); }
    long rows() const { return csv_.rows(); }
    std::filesystem::path igc_path() const { return igc_path_; }
    std::filesystem::path csv_path() const { return csv_.path(); }

private:
    FlightCsv csv_;
    std::filesystem::path igc_path_;
    std::ofstream igc_file_;
    IgcRecorder igc_;
    std::function<WallClock::time_point()> now_;
    std::optional<double> start_clock_s_;     // the session clock at the first state
    double start_epoch_s_ = 0;                // UTC then, seconds since 1970
    bool source_clock_ = false;               // the source's own clock, not the panel's
    long next_second_ = 0;
    TrackFromPositions track_; // for a source that sends no ground speed or track
};

} // namespace panelhost
