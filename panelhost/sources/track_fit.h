// track_fit.h - the glider's velocity, acceleration and climb at each fix
// of a log, from a weighted least-squares parabola through the fixes around
// it (centred: a replay knows the fixes after as well as before, so the
// fit adds no lag). The height and the two horizontal axes go through the
// same window and weights as the speed between fixes and its square, so
// that the total energy's height and speed terms stay in step through a
// pull-up. The window grows with the fix
// interval and with a poor fix accuracy (FXA), each fix weighs by its
// accuracy, and a fix that only repeats the position before it (a recorder
// without a new GNSS solution) is left out.
#pragma once

#include <vector>

#include "igc_reader.h"

namespace panelhost {

struct FittedMotion {
    double east_ms, north_ms;   // ground velocity
    // The rates of the fix-to-fix ground velocity and of its kinetic height
    // (east^2 + north^2) / 2g, through the very fit the climb goes through:
    // the speed term of the total energy in any steady wind follows from
    // them (rate of v_air^2/2g = kinetic rate + wind . acceleration / g).
    double east_ms2, north_ms2;
    double kinetic_rate_ms;
    double climb_ms;            // NaN where the fixes around have no altitude
};

// Half the window at least, in seconds, and in fix intervals.
inline constexpr double kFitMinHalfWindowS = 4.0;
inline constexpr double kFitHalfWindowIntervals = 2.5;
// An accuracy worse than this widens the window (with its square root).
inline constexpr double kFitGoodAccuracyM = 20.0;
inline constexpr double kFitMaxHalfWindowS = 20.0;
// The accuracy a fix is taken to have when the log gives none.
inline constexpr double kFitDefaultAccuracyM = 5.0;

// One entry per fix of `fixes` (times strictly increasing).
std::vector<FittedMotion> fit_track(const std::vector<IgcFix> &fixes);

} // namespace panelhost
