// flight_recorder.h - what `panelhost run` keeps of a flight, frame by frame:
// a CSV row of the host variables and the navigator's two screen lines once
// per flight second, and a picture of the whole panel at each telling moment.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "panel_host.h"
#include "telling_moments.h"

namespace panelhost {

class FlightRecorder {
public:
    // Writes `out_dir`/flight.csv and the pictures into `out_dir`/pictures/.
    // Throws std::runtime_error when they cannot be made.
    FlightRecorder(Host &host, std::filesystem::path out_dir);

    // After each frame, at flight time t (seconds since the flight's start).
    void after_frame(double flight_time_s);
    // The last picture ("end"), then the contact sheet. Returns false with
    // `error` set when a file cannot be written.
    bool finish(double flight_time_s, std::string &error);

    // The pictures taken so far.
    size_t pictures() const { return pictures_; }
    // The flight times of the telling moments pictured so far.
    const std::vector<double> &moment_times() const { return moment_times_; }
    std::filesystem::path csv_path() const { return out_dir_ / "flight.csv"; }
    std::filesystem::path sheet_path() const { return out_dir_ / "contact-sheet.png"; }
    long rows() const { return rows_; }

private:
    void write_row(long second);
    void take_picture(const TellingMoment &moment);
    // The navigator's title and second line, "" without a navigator.
    const std::string &screen_line(size_t which) const;

    Host &host_;
    std::filesystem::path out_dir_;
    std::ofstream csv_;
    TellingMoments moments_;
    ContactSheet sheet_;
    size_t pictures_ = 0;
    std::vector<double> moment_times_;
    long next_second_ = 0;
    long rows_ = 0;
    std::string error_;
};

} // namespace panelhost
