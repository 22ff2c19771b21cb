#include "igc_replay.h"
#include "units.h"

#include <algorithm>
#include <cmath>

namespace panelhost {

namespace {

constexpr double kMetresPerDegree = 60 * 1852.0;
constexpr double kKmhPerKt = 1.852;

struct Hermite {
    double value, rate; // at the time asked, per second
};

// The cubic on [t1, t2] through p1 and p2 with slopes m1 and m2, at u in 0..1.
Hermite hermite(double p1, double p2, double m1, double m2, double h, double u)
{
    const double u2 = u * u, u3 = u2 * u;
    const double value = (2 * u3 - 3 * u2 + 1) * p1 + (u3 - 2 * u2 + u) * h * m1 + (-2 * u3 + 3 * u2) * p2 +
                         (u3 - u2) * h * m2;
    const double rate = ((6 * u2 - 6 * u) * p1 + (3 * u2 - 4 * u + 1) * h * m1 + (-6 * u2 + 6 * u) * p2 +
                         (3 * u2 - 2 * u) * h * m2) /
                        h;
    return {value, rate};
}

// Catmull-Rom slope at a fix: the chord between its neighbours (one-sided at the ends).
double slope(double before, double after, double t_before, double t_after)
{
    return (after - before) / (t_after - t_before);
}

double wrap180(double deg)
{
    return deg - 360.0 * std::floor((deg + 180.0) / 360.0);
}

// A fix as metres east and north of a reference point (flat earth over a
// few kilometres).
struct Local {
    double east, north;
};
Local local(const IgcFix &f, const IgcFix &ref)
{
    const double cos_lat = std::cos(ref.latitude_deg * kPi / 180);
    return {wrap180(f.longitude_deg - ref.longitude_deg) * kMetresPerDegree * cos_lat,
            (f.latitude_deg - ref.latitude_deg) * kMetresPerDegree};
}

// The altitude of a fix for interpolation: GNSS, or pressure where GNSS is 0.
double altitude(const IgcFix &f)
{
    return f.gnss_altitude_m != 0 ? f.gnss_altitude_m : f.pressure_altitude_m;
}

} // namespace

IgcReplay::IgcReplay(IgcFlight flight) : flight_(std::move(flight))
{
    size_t last = 0;
    for (size_t k = 0; k < flight_.fixes.size(); ++k) {
        if (flight_.fixes[k].valid)
            last = k + 1;
        last_valid_.push_back(last);
    }
    motion_ = fit_track(flight_.fixes);
}

// The fitted motion between fix i and i + 1, a fraction u of the way.
void IgcReplay::set_motion(AircraftState &s, size_t i, double u) const
{
    const FittedMotion &a = motion_[i], &b = motion_[std::min(i + 1, motion_.size() - 1)];
    auto mix = [u](double x, double y) { return x + (y - x) * u; };
    const double east = mix(a.east_ms, b.east_ms), north = mix(a.north_ms, b.north_ms);
    if (!std::isnan(east) && !std::isnan(north)) {
        s.ground_speed_ms = std::hypot(east, north);
        s.track_deg = std::fmod(std::atan2(east, north) * 180 / kPi + 360, 360);
        s.ground_accel_east_ms2 = mix(a.east_ms2, b.east_ms2);
        s.ground_accel_north_ms2 = mix(a.north_ms2, b.north_ms2);
        s.ground_kinetic_rate_ms = mix(a.kinetic_rate_ms, b.kinetic_rate_ms);
    }
    if (!std::isnan(s.altitude_m) && !std::isnan(mix(a.climb_ms, b.climb_ms)))
        s.vertical_speed_ms = mix(a.climb_ms, b.climb_ms);
}

double IgcReplay::duration_s() const
{
    return flight_.fixes.back().time_s - flight_.fixes.front().time_s;
}

size_t IgcReplay::segment(double time_s)
{
    const auto &f = flight_.fixes;
    if (cursor_ + 1 < f.size() && f[cursor_].time_s <= time_s && time_s < f[cursor_ + 1].time_s)
        return cursor_;
    const auto after = std::upper_bound(f.begin(), f.end(), time_s,
                                        [](double t, const IgcFix &fix) { return t < fix.time_s; });
    cursor_ = static_cast<size_t>(after - f.begin()) - 1;
    return cursor_;
}

std::optional<AircraftState> IgcReplay::state_at(double t_s)
{
    const auto &f = flight_.fixes;
    if (!(t_s >= 0))
        return std::nullopt;
    const double time = f.front().time_s + t_s;
    AircraftState s;
    s.sim_time_s = time; // the log's clock: UTC from midnight of its first day
    if (time >= f.back().time_s || f.size() == 1) {
        // The last fix, held; its speed and track are the spline's at its end.
        const IgcFix &last = f.back();
        s.latitude_deg = last.latitude_deg;
        s.longitude_deg = last.longitude_deg;
        if (f.size() >= 2) {
            const IgcFix &prev = f[f.size() - 2];
            const Local d = local(last, prev);
            const double h = last.time_s - prev.time_s;
            s.ground_speed_ms = std::hypot(d.east, d.north) / h;
            s.track_deg = std::fmod(std::atan2(d.east, d.north) * 180 / kPi + 360, 360);
        }
        if (const size_t v = last_valid_.back(); v > 0) {
            s.altitude_m = altitude(f[v - 1]);
            s.pressure_altitude_m = f[v - 1].pressure_altitude_m;
        }
        if (!std::isnan(last.ias_kmh))
            s.indicated_airspeed_kt = last.ias_kmh / kKmhPerKt;
        if (!std::isnan(last.tas_kmh))
            s.true_airspeed_kt = last.tas_kmh / kKmhPerKt;
        s.te_vario_ms = last.vat_ms;
        return s;
    }

    const size_t i = segment(time);
    const IgcFix &p0 = f[i == 0 ? 0 : i - 1], &p1 = f[i], &p2 = f[i + 1], &p3 = f[std::min(i + 2, f.size() - 1)];
    const double h = p2.time_s - p1.time_s, u = (time - p1.time_s) / h;
    const Local a = local(p0, p1), c = local(p2, p1), d = local(p3, p1);
    auto axis = [&](double v0, double v2, double v3) {
        return hermite(0, v2, slope(v0, v2, p0.time_s, p2.time_s), slope(0, v3, p1.time_s, p3.time_s), h, u);
    };
    // At the ends the neighbour is the fix itself: its chord is one-sided.
    const Hermite east = axis(a.east, c.east, d.east), north = axis(a.north, c.north, d.north);
    const double cos_lat = std::cos(p1.latitude_deg * kPi / 180);
    // The curve may overshoot a fix near a pole; no latitude lies past it.
    s.latitude_deg = std::clamp(p1.latitude_deg + north.value / kMetresPerDegree, -90.0, 90.0);
    s.longitude_deg = wrap180(p1.longitude_deg + east.value / (kMetresPerDegree * cos_lat));
    s.ground_speed_ms = std::hypot(east.rate, north.rate);
    s.track_deg = std::fmod(std::atan2(east.rate, north.rate) * 180 / kPi + 360, 360);

    if (p0.valid && p1.valid && p2.valid && p3.valid) {
        const double y0 = altitude(p0), y1 = altitude(p1), y2 = altitude(p2), y3 = altitude(p3);
        s.altitude_m = hermite(y1, y2, slope(y0, y2, p0.time_s, p2.time_s), slope(y1, y3, p1.time_s, p3.time_s), h, u)
                           .value;
        s.pressure_altitude_m = p1.pressure_altitude_m + (p2.pressure_altitude_m - p1.pressure_altitude_m) * u;
    } else {
        // A V fix nearby: hold the last altitude a valid fix gave.
        if (const size_t v = last_valid_[i]; v > 0) {
            s.altitude_m = altitude(f[v - 1]);
            s.pressure_altitude_m = f[v - 1].pressure_altitude_m;
        }
    }
    const double ias = p1.ias_kmh + (p2.ias_kmh - p1.ias_kmh) * u;
    if (!std::isnan(ias))
        s.indicated_airspeed_kt = ias / kKmhPerKt;
    const double tas = p1.tas_kmh + (p2.tas_kmh - p1.tas_kmh) * u;
    if (!std::isnan(tas))
        s.true_airspeed_kt = tas / kKmhPerKt;
    s.te_vario_ms = p1.vat_ms + (p2.vat_ms - p1.vat_ms) * u;
    set_motion(s, i, u);
    if (!p1.valid || !p2.valid)
        s.vertical_speed_ms = kUnknown; // an altitude held over a V fix has no climb
    return s;
}

} // namespace panelhost
