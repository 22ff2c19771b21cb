/*
 * Estimates motion at each fix by fitting parabolas in time to the fixes around it and taking
 * their slopes at that fix. A first pass marks the fixes whose position repeats and gives the
 * fresh ones a chord velocity to their neighbours. The main loop then sizes a window per fix, and
 * its take lambda adds each fix in it, under one shared weight, to the six Parabola sums. NaN
 * marks what cannot be computed, from the chords through rates() to the result.
 */
#include "track_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace panelhost {

namespace {

// One minute of latitude is taken as a nautical mile, so a degree is 111120 m; a degree of
// longitude is this times the cosine of the latitude.
constexpr double kMetresPerDegree = 60 * 1852.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kGravity = 9.80665;

double accuracy(const IgcFix &f)
{
    // The floor of 1 m keeps the weight 1 / sigma^2 finite: a fix that claims 0 m would otherwise
    // divide by zero.
    return std::isnan(f.accuracy_m) ? kFitDefaultAccuracyM : std::max(f.accuracy_m, 1.0);
}

bool repeats(const IgcFix &f, const IgcFix &before)
{
    return f.latitude_deg == before.latitude_deg && f.longitude_deg == before.longitude_deg;
}

double altitude(const IgcFix &f)
{
    // A GNSS altitude of exactly 0 counts as absent and gives way to the pressure altitude. A NaN
    // differs from 0, so it is returned as it is and take() leaves that fix out of the height fit.
    return f.gnss_altitude_m != 0 ? f.gnss_altitude_m : f.pressure_altitude_m;
}

// Weighted sums for y = a + b t + c t^2, solved for b and c.
struct Parabola {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    double y0 = 0, y1 = 0, y2 = 0;
    int points = 0;

    void add(double t, double y, double w)
    {
        const double t2 = t * t;
        s0 += w, s1 += w * t, s2 += w * t2, s3 += w * t2 * t, s4 += w * t2 * t2;
        y0 += w * y, y1 += w * y * t, y2 += w * y * t2;
        ++points;
    }
    // Slope and curvature (2c) at t = 0; a straight line through two
    // points, NaN with fewer.
    std::array<double, 2> rates() const
    {
        if (points >= 3) {
            // Cramer's rule on the 3x3 normal equations.
            const double det = s0 * (s2 * s4 - s3 * s3) - s1 * (s1 * s4 - s3 * s2) + s2 * (s1 * s3 - s2 * s2);
            // Points too close to singular for a parabola fall through to the straight line
            // instead of dividing by a tiny determinant. The threshold grows with the size of the
            // sums.
            if (std::fabs(det) > 1e-12 * std::max(1.0, s0 * s2 * s4)) {
                const double b = (s0 * (y1 * s4 - s3 * y2) - y0 * (s1 * s4 - s3 * s2) + s2 * (s1 * y2 - y1 * s2)) / det;
                const double c = (s0 * (s2 * y2 - y1 * s3) - s1 * (s1 * y2 - y1 * s2) + y0 * (s1 * s3 - s2 * s2)) / det;
                return {b, 2 * c};
            }
        }
        if (points >= 2) {
            const double det = s0 * s2 - s1 * s1;
            if (std::fabs(det) > 1e-12)
                return {(s0 * y1 - s1 * y0) / det, 0.0};
        }
        return {kNaN, kNaN};
    }
};

} // namespace

std::vector<FittedMotion> fit_track(const std::vector<IgcFix> &fixes)
{
    const size_t n = fixes.size();
    std::vector<FittedMotion> out(n, FittedMotion{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN});
    std::vector<bool> fresh(n, true);
    for (size_t k = 1; k < n; ++k)
        fresh[k] = !repeats(fixes[k], fixes[k - 1]);
    // Each fresh fix's ground velocity: the chord between the fresh fixes
    // either side of it (one-sided at the ends).
    std::vector<double> chord_east(n, kNaN), chord_north(n, kNaN);
    {
        std::vector<size_t> kept;
        for (size_t k = 0; k < n; ++k)
            if (fresh[k])
                kept.push_back(k);
        // With fewer than two fresh fixes no chord is set. For kept = {0, 2, 3}, fix 0 gets the
        // chord 0 to 2, fix 2 the chord 0 to 3, and fix 3 the chord 2 to 3.
        for (size_t j = 0; j < kept.size() && kept.size() >= 2; ++j) {
            const IgcFix &a = fixes[kept[j == 0 ? 0 : j - 1]], &b = fixes[kept[std::min(j + 1, kept.size() - 1)]];
            const double dt = b.time_s - a.time_s;
            if (dt <= 0)
                continue;
            const double cos_lat = std::cos(a.latitude_deg * std::numbers::pi / 180);
            chord_east[kept[j]] =
                std::remainder(b.longitude_deg - a.longitude_deg, 360.0) * kMetresPerDegree * cos_lat / dt;
            chord_north[kept[j]] = (b.latitude_deg - a.latitude_deg) * kMetresPerDegree / dt;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const IgcFix &centre = fixes[i];
        // The mean spacing around the fix: two intervals inside the log, one at its ends. A lone
        // fix has no spacing and takes 1 s.
        const double interval = n < 2 ? 1.0
                                      : (fixes[std::min(i + 1, n - 1)].time_s - fixes[i == 0 ? 0 : i - 1].time_s) /
                                            static_cast<double>(std::min(i + 1, n - 1) - (i == 0 ? 0 : i - 1));
        const double widen = std::sqrt(std::max(1.0, accuracy(centre) / kFitGoodAccuracyM));
        // Fixes 2 s apart at 80 m accuracy give max(4, 2.5 * 2) = 5 s, widened by sqrt(80 / 20) =
        // 2 to 10 s. The cap applies after the widening.
        const double half = std::min(kFitMaxHalfWindowS,
                                     std::max(kFitMinHalfWindowS, kFitHalfWindowIntervals * interval) * widen);
        const double cos_lat = std::cos(centre.latitude_deg * std::numbers::pi / 180);
        Parabola east, north, height, velocity_east, velocity_north, kinetic;
        // Returns false only for a fix outside the window, which ends the walk in that direction;
        // a fix that is merely skipped returns true so that the walk goes on. This relies on the
        // times increasing.
        auto take = [&](size_t k) {
            const IgcFix &f = fixes[k];
            const double dt = f.time_s - centre.time_s;
            if (std::fabs(dt) > half)
                return false;
            if (!fresh[k])
                return true; // a repeated position says nothing of its own time
            // Tricube in time, and the inverse variance of the fix.
            const double u = std::fabs(dt) / (half + 1e-9);
            // The 1e-9 above keeps u below 1 at the very edge of the window. Halfway out, u = 0.5
            // gives (1 - 0.125)^3, about 0.67.
            const double kernel = std::pow(1 - u * u * u, 3);
            const double sigma = accuracy(f);
            const double w = kernel / (sigma * sigma);
            if (w <= 0)
                return true;
            // The remainder takes the short way across the date line: from 179.9 to -179.9 degrees
            // the difference is 0.2, not -359.8.
            const double dlon = std::remainder(f.longitude_deg - centre.longitude_deg, 360.0);
            east.add(dt, dlon * kMetresPerDegree * cos_lat, w);
            north.add(dt, (f.latitude_deg - centre.latitude_deg) * kMetresPerDegree, w);
            if (f.valid && !std::isnan(altitude(f)))
                height.add(dt, altitude(f), w);
            if (!std::isnan(chord_east[k])) {
                velocity_east.add(dt, chord_east[k], w);
                velocity_north.add(dt, chord_north[k], w);
                kinetic.add(dt, (chord_east[k] * chord_east[k] + chord_north[k] * chord_north[k]) / (2 * kGravity), w);
            }
            return true;
        };
        take(i);
        // k is tested before it is decremented, so the walk visits i - 1 down to 0 and the
        // unsigned index is never used after wrapping.
        for (size_t k = i; k-- > 0 && take(k);)
            ;
        for (size_t k = i + 1; k < n && take(k); ++k)
            ;
        const auto e = east.rates(), no = north.rates(), h = height.rates();
        out[i] = {e[0], no[0], velocity_east.rates()[0], velocity_north.rates()[0], kinetic.rates()[0], h[0]};
    }
    return out;
}

} // namespace panelhost
