#include "live_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <ctime>
#include <stdexcept>

#include "units.h"

namespace panelhost {

namespace {


} // namespace

LiveRecorder::LiveRecorder(Host &host, const std::filesystem::path &dir, std::ostream &log,
                           std::function<WallClock::time_point()> now, std::function<double()> panel_clock_s)
    : csv_(host, dir / "flight.csv", FlightCsv::Rows::written_only), igc_path_(dir / "flight.igc"), igc_(igc_file_),
      now_(now ? std::move(now) : [] { return WallClock::now(); }),
      panel_clock_s_(panel_clock_s ? std::move(panel_clock_s) : [] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      }),
      log_(log)
{
    igc_file_.open(igc_path_, std::ios::binary);
    if (!igc_file_)
        throw std::runtime_error(igc_path_.string() + ": cannot write");
}

void LiveRecorder::report_break(double from_s, double to_s)
{
    ++breaks_;
    track_.restart();
    if (breaks_ > kMaxBreakReports)
        return;
    const std::string utc = utc_text(start_epoch_s_ + record_s_);
    char line[256];
    std::snprintf(line, sizeof line,
                  "panelhost run: the source's clock %s from %.1f s to %.1f s; the record goes on from %s "
                  "in a new segment, with no rows for the time between\n",
                  to_s > from_s ? "jumped ahead" : "went back", from_s, to_s, utc.c_str());
    log_ << line;
    if (breaks_ == kMaxBreakReports)
        log_ << "panelhost run: further breaks of the source's clock are not reported\n";
    log_.flush();
}

void LiveRecorder::follow_clock(const AircraftState &s, double t_s)
{
    const double panel_step = t_s - last_t_s_;
    last_t_s_ = t_s;
    if (!known(s.sim_time_s)) {
        record_s_ += panel_step;
        return;
    }
    if (!known(last_sim_s_)) {
        // The source's clock from now on (from the first state, or from
        // where it first came): the panel's up to here.
        if (started_)
            record_s_ += panel_step;
        last_sim_s_ = s.sim_time_s;
        last_sim_t_s_ = t_s;
        return;
    }
    const double sim_step = s.sim_time_s - last_sim_s_;
    if (sim_step == 0)
        return; // the same sample again, or the sim paused
    // Against the panel's time since the source's clock last moved: a feed
    // silent for a while comes back with its clock as far ahead as the
    // silence was long.
    const double panel_since = t_s - last_sim_t_s_;
    if (sim_step > panel_since + kMaxClockLeadS || sim_step < -kMaxClockBackS) {
        record_s_ += std::max(panel_since, 0.0);
        report_break(last_sim_s_, s.sim_time_s);
    } else {
        record_s_ += sim_step;
    }
    last_sim_s_ = s.sim_time_s;
    last_sim_t_s_ = t_s;
}

void LiveRecorder::applied(const AircraftState &s, const DerivedValues &derived, double)
{
    const double t_s = panel_clock_s_();
    if (!started_) {
        // A whole second, so that the log's seconds are the record's clock's.
        start_epoch_s_ = std::floor(std::chrono::duration<double>(now_().time_since_epoch()).count());
        last_t_s_ = t_s;
    }
    follow_clock(s, t_s);
    started_ = true;
    if (record_s_ < 0)
        return;
    const double epoch_s = start_epoch_s_ + record_s_;
    // The log's times count from midnight of its first day (the header's date).
    const double midnight_s = std::floor(start_epoch_s_ / 86400) * 86400;
    const std::time_t midnight = static_cast<std::time_t>(midnight_s);
    std::tm day{};
    gmtime_r(&midnight, &day);

    // The TAS and the vario the source measures (the vario as the panel
    // shows it, compensated), where it does.
    double tas_kt = s.true_airspeed_kt;
    if (!known(tas_kt) && known(s.indicated_airspeed_kt))
        tas_kt = derived.true_airspeed_ms * kKtPerMs;
    const double vat_ms = known(s.te_vario_ms) || known(s.vertical_speed_ms) ? derived.vario_ms : kUnknown;
    if (igc_.fix({day.tm_year + 1900, day.tm_mon + 1, day.tm_mday}, epoch_s - midnight_s, s, tas_kt, vat_ms))
        igc_file_.flush();

    // Ground speed and track from the positions where the source sends none.
    AircraftState with_track = s;
    if (known(s.latitude_deg) && known(s.longitude_deg))
        track_.add(record_s_, s.latitude_deg, s.longitude_deg);
    if (!known(s.ground_speed_ms) || !known(s.track_deg)) {
        with_track.ground_speed_ms = track_.ground_speed_ms();
        with_track.track_deg = track_.track_deg();
    }
    // Each row at its own second (the state is the latest of them all).
    bool wrote = false;
    for (; record_s_ >= static_cast<double>(next_second_); ++next_second_, wrote = true)
        csv_.row(next_second_, flight_moment(with_track, utc_text(start_epoch_s_ + static_cast<double>(next_second_))));
    if (wrote)
        csv_.flush();
}

bool LiveRecorder::finish(std::string &error)
{
    igc_file_.flush();
    if (!igc_file_) {
        error = igc_path_.string() + ": cannot write";
        return false;
    }
    if (!csv_.flush()) {
        error = csv_.path().string() + ": cannot write";
        return false;
    }
    return true;
}

} // namespace panelhost
