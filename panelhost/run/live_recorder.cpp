#include "live_recorder.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

namespace panelhost {

namespace {

constexpr double kKtPerMs = 3600.0 / 1852.0;

} // namespace

LiveRecorder::LiveRecorder(Host &host, const std::filesystem::path &dir, std::function<WallClock::time_point()> now)
    : csv_(host, dir / "flight.csv"), igc_path_(dir / "flight.igc"), igc_(igc_file_),
      now_(now ? std::move(now) : [] { return WallClock::now(); })
{
    igc_file_.open(igc_path_, std::ios::binary);
    if (!igc_file_)
        throw std::runtime_error(igc_path_.string() + ": cannot write");
}

void LiveRecorder::applied(const AircraftState &s, const DerivedValues &derived, double t_s)
{
    if (!start_clock_s_) {
        source_clock_ = known(s.sim_time_s);
        start_clock_s_ = source_clock_ ? s.sim_time_s : t_s;
        // A whole second, so that the log's seconds are the session clock's.
        start_epoch_s_ = std::floor(std::chrono::duration<double>(now_().time_since_epoch()).count());
    }
    const double clock_s = source_clock_ && known(s.sim_time_s) ? s.sim_time_s : t_s;
    const double session_s = clock_s - *start_clock_s_;
    if (session_s < 0)
        return;
    const double epoch_s = start_epoch_s_ + session_s;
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
    igc_.fix({day.tm_year + 1900, day.tm_mon + 1, day.tm_mday}, epoch_s - midnight_s, s, tas_kt, vat_ms);

    // Ground speed and track from the positions where the source sends none.
    AircraftState with_track = s;
    if (known(s.latitude_deg) && known(s.longitude_deg))
        track_.add(session_s, s.latitude_deg, s.longitude_deg);
    if (!known(s.ground_speed_ms) || !known(s.track_deg)) {
        with_track.ground_speed_ms = track_.ground_speed_ms();
        with_track.track_deg = track_.track_deg();
    }
    while (session_s >= static_cast<double>(next_second_))
        csv_.row(next_second_++, flight_moment(with_track, utc_text(epoch_s)));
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
