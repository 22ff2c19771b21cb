// units.h - the constants every unit conversion in the host uses, named
// once.
#pragma once

namespace panelhost {

inline constexpr double kPi = 3.14159265358979323846;
// One knot is one nautical mile (1852 m) an hour.
inline constexpr double kMsPerKnot = 1852.0 / 3600.0;
inline constexpr double kKtPerMs = 3600.0 / 1852.0;
// The international foot.
inline constexpr double kMetresPerFoot = 0.3048;

} // namespace panelhost
