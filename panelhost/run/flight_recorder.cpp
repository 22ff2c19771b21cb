#include "flight_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "element_state.h"
#include "progress_line.h"
#include "sim_variables.h"

namespace panelhost {

namespace {

// "0h12m05s-arrival-fulda": the flight time and the reason, for file names.
std::string picture_stem(size_t number, const TellingMoment &m)
{
    const long s = std::lround(m.flight_time_s);
    char head[48];
    std::snprintf(head, sizeof head, "%03zu-%ldh%02ldm%02lds-", number, s / 3600, s / 60 % 60, s % 60);
    std::string stem = head;
    for (char c : m.reason) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            stem += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!stem.empty() && stem.back() != '-')
            stem += '-';
    }
    while (stem.back() == '-')
        stem.pop_back();
    return stem;
}

} // namespace

// The pictures' folder first: the CSV goes beside it.
static std::filesystem::path made_pictures_folder(const std::filesystem::path &out_dir)
{
    std::error_code ec;
    std::filesystem::create_directories(out_dir / "pictures", ec);
    if (ec)
        throw std::runtime_error((out_dir / "pictures").string() + ": cannot make the folder: " + ec.message());
    return out_dir / "flight.csv";
}

FlightRecorder::FlightRecorder(Host &host, std::filesystem::path out_dir, const FlightMoment *moment)
    : host_(host), out_dir_(std::move(out_dir)), csv_(host, made_pictures_folder(out_dir_)), moment_(moment)
{
}

void FlightRecorder::after_frame(double flight_time_s, bool at_end)
{
    // Before the first fix there is no flight to record.
    if (!(flight_time_s >= 0))
        return;
    if (at_end) {
        host_.draw();
        end_panel_ = host_.panel().compose();
        end_panel_time_s_ = flight_time_s;
    }
    static const FlightMoment unknown;
    while (flight_time_s >= static_cast<double>(next_second_))
        csv_.row(next_second_++, moment_ != nullptr ? *moment_ : unknown);
    if (const auto moment = moments_.observe(flight_time_s, csv_.screen_line(0), csv_.screen_line(1)))
        take_picture(*moment);
}

void FlightRecorder::take_picture(const TellingMoment &moment)
{
    host_.draw();
    write_picture(host_.panel().compose(), moment);
}

void FlightRecorder::write_picture(const Framebuffer &panel, const TellingMoment &moment)
{
    if (panel.width == 0)
        return;
    const auto path = out_dir_ / "pictures" / (picture_stem(pictures_.size() + 1, moment) + ".png");
    std::string error;
    if (!write_png(panel, path.string(), error)) {
        if (error_.empty())
            error_ = path.string() + ": " + error;
        return;
    }
    pictures_.add({path.string(), moment.flight_time_s, TellingMoments::marked(moment)});
    sheet_.add(panel, clock_text(moment.flight_time_s) + "  " + moment.reason);
    written_.insert(path.string());
}

TimeMachine::SavedPart FlightRecorder::save_state()
{
    // The picture list is shared with the checkpoints before (its newest
    // entry counted here); the sheet's thumbnails are shared, never changed
    // once made: a copy of the sheet costs its list alone.
    const size_t bytes = sizeof *this + pictures_.newest_bytes() + sheet_.size() * 64;
    auto put_back = [this, moments = moments_, pictures = pictures_, sheet = sheet_, next = next_second_,
                     rows = csv_.rows()] {
        // The file holds rows up to next_second_ now; it is cut back to the
        // saved count, or (after an earlier cut) filled up to it from the
        // rows kept: a checkpoint ahead is on the course those rows were
        // last written on, as a seek back drops the checkpoints of any
        // other course.
        csv_.cut_to(rows, error_);
        moments_ = moments;
        pictures_ = pictures;
        sheet_ = sheet;
        next_second_ = next;
    };
    return {std::move(put_back), bytes};
}

bool FlightRecorder::finish(double flight_time_s, std::string &error)
{
    const TellingMoment end{std::max(flight_time_s, 0.0), "end"};
    if (end_panel_time_s_ >= 0 && end_panel_time_s_ == flight_time_s)
        write_picture(end_panel_, end);
    else
        take_picture(end);
    // Pictures of a course a seek took back.
    for (const PictureLog::Entry &p : pictures_.entries())
        written_.erase(p.path);
    for (const std::string &path : written_) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    if (!csv_.flush())
        error_ = csv_path().string() + ": cannot write";
    if (error_.empty() && !sheet_.write(sheet_path().string(), error_))
        error_ = sheet_path().string() + ": " + error_;
    error = error_;
    return error_.empty();
}

} // namespace panelhost
