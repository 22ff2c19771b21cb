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

const char *const kNavigator = "routica_nav";

std::string csv_text(const std::string &text)
{
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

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

FlightRecorder::FlightRecorder(Host &host, std::filesystem::path out_dir) : host_(host), out_dir_(std::move(out_dir))
{
    std::error_code ec;
    std::filesystem::create_directories(out_dir_ / "pictures", ec);
    if (ec)
        throw std::runtime_error((out_dir_ / "pictures").string() + ": cannot make the folder: " + ec.message());
    csv_.open(csv_path());
    if (!csv_)
        throw std::runtime_error(csv_path().string() + ": cannot write");
    csv_ << "flight_time_s";
    for (const SimVariable *v : sim_variables())
        csv_ << ',' << v->name;
    csv_ << ",title,second_line\n";
}

const std::string &FlightRecorder::screen_line(size_t which) const
{
    static const std::string none;
    Gauge *nav = host_.find(kNavigator);
    if (nav == nullptr || !nav->installed)
        return none;
    // The navigator's first two string elements are its screen lines.
    const std::string *found = &none;
    size_t seen = 0;
    walk_elements(nav->root(), [&](ELEMENT_HEADER *e) {
        if (e->kind == ELEMENT_KIND_STRING && e->host_state != nullptr && seen++ == which)
            found = &e->host_state->text;
    });
    return *found;
}

void FlightRecorder::after_frame(double flight_time_s)
{
    // Before the first fix there is no flight to record.
    if (!(flight_time_s >= 0))
        return;
    while (flight_time_s >= static_cast<double>(next_second_))
        write_row(next_second_++);
    if (const auto moment = moments_.observe(flight_time_s, screen_line(0), screen_line(1)))
        take_picture(*moment);
}

void FlightRecorder::write_row(long second)
{
    const HostVariables &vars = host_.variables();
    csv_ << second;
    char number[32];
    for (const SimVariable *v : sim_variables()) {
        std::snprintf(number, sizeof number, ",%.9g", get_variable(vars, *v));
        csv_ << number;
    }
    csv_ << ',' << csv_text(screen_line(0)) << ',' << csv_text(screen_line(1)) << '\n';
    ++rows_;
}

void FlightRecorder::take_picture(const TellingMoment &moment)
{
    host_.draw();
    const Framebuffer &panel = host_.panel().compose();
    if (panel.width == 0)
        return;
    const auto path = out_dir_ / "pictures" / (picture_stem(pictures_ + 1, moment) + ".png");
    std::string error;
    if (!write_png(panel, path.string(), error)) {
        if (error_.empty())
            error_ = path.string() + ": " + error;
        return;
    }
    ++pictures_;
    sheet_.add(panel, clock_text(moment.flight_time_s) + "  " + moment.reason);
    moment_times_.push_back(moment.flight_time_s);
}

bool FlightRecorder::finish(double flight_time_s, std::string &error)
{
    take_picture({std::max(flight_time_s, 0.0), "end"});
    csv_.flush();
    if (!csv_)
        error_ = csv_path().string() + ": cannot write";
    if (error_.empty() && !sheet_.write(sheet_path().string(), error_))
        error_ = sheet_path().string() + ": " + error_;
    error = error_;
    return error_.empty();
}

} // namespace panelhost
