// flight_csv.h - flight.csv, one row per flight second: the flight time,
// every simulation variable in its unit (named by the catalogue), the UTC
// time, the ground speed and track over ground, and the navigator's two
// screen lines. `panelhost run` writes it for a flight log and for a live
// session alike.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "panel_host.h"
#include "sources/aircraft_state.h"

namespace panelhost {

// What the state mapper applied last, and the UTC of it.
struct FlightMoment {
    std::string utc;                // "2026-12-14T03:05:25Z", "03:05:25" without a date, "" unknown
    double ground_speed_kt = kUnknown;
    double track_deg = kUnknown;
};

class FlightCsv {
public:
    // Whether the rows are kept for cut_to (a replay seeks back and on), or
    // only written (a live session, however long, holds none of them).
    enum class Rows { kept_for_cuts, written_only };

    // Throws std::runtime_error when the file cannot be made.
    FlightCsv(Host &host, std::filesystem::path path, Rows rows = Rows::kept_for_cuts);

    void row(long second, const FlightMoment &moment);
    // The navigator's title (0) or second line (1), "" without a navigator.
    const std::string &screen_line(size_t which) const;
    // False when a write failed.
    bool flush();
    long rows() const { return rows_; }
    // Back (or on again) to `rows` rows, as a seek puts a checkpoint back:
    // the file is cut there, or filled up to it from the rows kept of the
    // course they were last written on. A problem goes to `error` when it
    // is still empty. Only with Rows::kept_for_cuts.
    void cut_to(long rows, std::string &error);
    // What the rows kept for cut_to take.
    size_t memory_bytes() const;
    const std::filesystem::path &path() const { return path_; }

private:
    Host &host_;
    std::filesystem::path path_;
    std::ofstream csv_;
    std::streamoff header_bytes_ = 0;
    Rows keep_;
    std::vector<std::string> row_texts_; // each row as last written (kept_for_cuts)
    long rows_ = 0;
};

// The CSV's view of an applied state at `utc`.
FlightMoment flight_moment(const AircraftState &s, std::string utc);

// "YYYY-MM-DDTHH:MM:SSZ" for seconds since 1970 (UTC).
std::string utc_text(double epoch_s);
// Seconds since 1970 of midnight UTC at the start of the day.
double utc_midnight_epoch_s(int year, int month, int day);

} // namespace panelhost
