// flight_recorder.h - what `panelhost run` keeps of a flight, frame by frame:
// a CSV row (flight_csv.h) once per flight second, and a picture of the
// whole panel at each telling moment.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "flight_csv.h"
#include "picture_log.h"
#include "panel_host.h"
#include "telling_moments.h"
#include "time_machine.h"

namespace panelhost {

class FlightRecorder {
public:
    // Writes `out_dir`/flight.csv and the pictures into `out_dir`/pictures/.
    // Throws std::runtime_error when they cannot be made. `moment` (may be
    // null) is the flight's last applied state, kept up to date by the
    // caller, for the CSV's UTC, ground speed and track.
    FlightRecorder(Host &host, std::filesystem::path out_dir, const FlightMoment *moment = nullptr);

    // After each frame that flew, at flight time t (seconds since the
    // flight's start); `at_end`: the flight's last fix has been reached.
    void after_frame(double flight_time_s, bool at_end = false);
    // The last picture ("end"), then the contact sheet. Returns false with
    // `error` set when a file cannot be written. A flight flown to its end
    // is pictured as its last frame left the panel, whatever still frames
    // (a window held at the end, paused) ran since: the record is the
    // flight's, the same however long the pilot looked at the landing.
    bool finish(double flight_time_s, std::string &error);

    // Its state for the replay's checkpoints: put back, the CSV is cut back
    // to the rows it then had and the pictures taken since leave the list
    // (their files go at finish unless taken again), so that after a seek
    // it goes on as a straight replay would.
    TimeMachine::SavedPart save_state();

    // The pictures taken so far.
    size_t pictures() const { return pictures_.size(); }
    // The flight times of the telling moments pictured so far (not the
    // periodic pictures: TellingMoments::marked).
    std::vector<double> moment_times() const { return pictures_.times(); }
    std::filesystem::path csv_path() const { return csv_.path(); }
    std::filesystem::path sheet_path() const { return out_dir_ / "contact-sheet.png"; }
    long rows() const { return csv_.rows(); }

private:
    void take_picture(const TellingMoment &moment);
    void write_picture(const Framebuffer &panel, const TellingMoment &moment);

    Host &host_;
    std::filesystem::path out_dir_;
    FlightCsv csv_;
    const FlightMoment *moment_;
    TellingMoments moments_;
    ContactSheet sheet_;
    PictureLog pictures_; // shared with the checkpoints, never copied whole
    std::set<std::string> written_; // every picture file written
    long next_second_ = 0;
    Framebuffer end_panel_;          // the panel at the last frame at the flight's end
    double end_panel_time_s_ = -1;   // its flight time; -1 while none
    std::string error_;
};

} // namespace panelhost
