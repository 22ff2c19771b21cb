// small_world.h - the waypoint file the navigator gauge tests fly in.
//
// The points lie on the equator and the zero meridian, so that the flat-
// earth legs come out in round figures: one minute of latitude is
// 111.15 / 60 = 1.8525 km, one minute of longitude 111.321 / 60 km, and a
// point due north or south of the own position has an exact bearing.
//
//   index  code  name      where                      attributes
//   0      1     Alpha     6' north (11.115 km)       T
//   1      2     Bravo     12' east (22.264 km)       TS
//   2      3     Home      0, 0                       LH  (the home point)
//   3      4     Charlie   3' south (5.558 km)        TA
//   4      5     Delta     0.5' north (0.926 km)      W
//   5..8         task A: 0 Alpha, 1 Charlie (5.6 km), 2 Bravo (15.2 km), 3 Delta (1.1 km)
//   9            task B: turn point 1 only (no start point)
#pragma once

#include <string>

namespace small_world {

inline const std::string kFile =
    "1,00:06:00N,000:00:00E,250F,T,Alpha,North6\n"
    "2,00:00:00N,000:12:00E,300M,TS,Bravo,East12\n"
    "3,00:00:00N,000:00:00E,100M,LH,Home,Airfield\n"
    "4,00:03:00S,000:00:00E,90M,TA,Charlie,South3\n"
    "5,00:00:30N,000:00:00E,120M,W,Delta,Field\n"
    "AA0,1,0\n"
    "AA1,4,5.6\n"
    "AA2,2,15.2\n"
    "AA3,5,1.1\n"
    "AB1,2,20.0\n";

constexpr int kAlpha = 0;
constexpr int kBravo = 1;
constexpr int kHome = 2;
constexpr int kCharlie = 3;
constexpr int kDelta = 4;
constexpr int kPointCount = 10;

// Host variable values for an own position given in minutes of arc.
constexpr double kMetresPerLatitudeMinute = 1852.175925953;
constexpr double kUnitsPerLongitudeMinute = 13031248921.78;

} // namespace small_world
