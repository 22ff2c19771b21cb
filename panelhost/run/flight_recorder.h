// flight_recorder.h - what `panelhost run` keeps of a flight, frame by frame:
// a CSV row (flight_csv.h) once per flight second, and a picture of the
// whole panel at each telling moment.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "flight_csv.h"
#include "panel_host.h"
#include "telling_moments.h"

namespace panelhost {

class FlightRecorder {
public:
    // Writes `out_dir`/flight.csv and the pictures into `out_dir`/pictures/.
    // Throws std::runtime_error when they cannot be made. `moment` (may be
    // null) is the flight's last applied state, kept up to date by the
    // caller, for the CSV's UTC, ground speed and track.
    FlightRecorder(Host &host, std::filesystem::path out_dir, const FlightMoment *moment = nullptr);

    // After each frame, at flight time t (seconds since the flight's start).
    void after_frame(double flight_time_s);
    // The last picture ("end"), then the contact sheet. Returns false with
    // `error` set when a file cannot be written.
    bool finish(double flight_time_s, std::string &error);

    const std::vector<SheetEntry> &pictures() const { return pictures_; }
    std::filesystem::path csv_path() const { return csv_.path(); }
    std::filesystem::path sheet_path() const { return out_dir_ / "contact-sheet.png"; }
    long rows() const { return csv_.rows(); }

private:
    void take_picture(const TellingMoment &moment);

    Host &host_;
    std::filesystem::path out_dir_;
    FlightCsv csv_;
    const FlightMoment *moment_;
    TellingMoments moments_;
    std::vector<SheetEntry> pictures_;
    long next_second_ = 0;
    std::string error_;
};

} // namespace panelhost
