#include "standard_atmosphere.h"

#include <algorithm>
#include <cmath>

namespace panelhost {

namespace {

constexpr double kSeaLevelK = 288.15;
constexpr double kLapseKPerM = 0.0065;
constexpr double kTropopauseM = 11000;
constexpr double kGravity = 9.80665;
constexpr double kGasConstant = 287.053; // dry air, J/(kg K)
// rho/rho0 = (T/T0)^(g/(L R) - 1) in the troposphere.
constexpr double kDensityExponent = kGravity / (kLapseKPerM * kGasConstant) - 1;
// Below the Dead Sea shore nobody flies; the formula holds a little beyond.
constexpr double kLowestM = -1000;

} // namespace

double density_ratio(double altitude_m)
{
    const double h = std::max(altitude_m, kLowestM);
    const double troposphere = std::min(h, kTropopauseM);
    const double temperature_k = kSeaLevelK - kLapseKPerM * troposphere;
    double ratio = std::pow(temperature_k / kSeaLevelK, kDensityExponent);
    if (h > kTropopauseM)
        ratio *= std::exp(-(h - kTropopauseM) * kGravity / (kGasConstant * temperature_k));
    return ratio;
}

double indicated_from_true(double true_airspeed, double altitude_m)
{
    return true_airspeed * std::sqrt(density_ratio(altitude_m));
}

double true_from_indicated(double indicated_airspeed, double altitude_m)
{
    return indicated_airspeed / std::sqrt(density_ratio(altitude_m));
}

} // namespace panelhost
