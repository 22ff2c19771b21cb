// flarm_traffic.h - traffic as a FLARM reports it: the status of the
// device and its most urgent alarm (PFLAU), and one target relative to the
// own aircraft (PFLAA). Read from an NMEA feed, written to the NMEA output.
#pragma once

#include <cstdint>
#include <vector>

#include "sources/aircraft_state.h"

namespace panelhost {

// PFLAU: receiving, transmitting, GPS, power, and the most urgent alarm.
struct FlarmStatus {
    int received = 0;         // targets received, 0 to 99
    int transmit = 1;         // 1: the own position is sent
    int gps = 2;              // 0 none, 1 on the ground, 2 airborne 3D fix
    int power = 1;            // 1: power good
    int alarm_level = 0;      // 0 none, 1 low (13-18 s to impact), 2 important (9-12 s), 3 urgent (0-8 s)
    double relative_bearing_deg = kUnknown; // of the alarm's target, -180 to 180 clockwise; NaN without one
    int alarm_type = 0;       // 0 none, 2 aircraft, 3 obstacle, 4 traffic advisory
    double relative_vertical_m = kUnknown;  // of the alarm's target, up positive
    double relative_distance_m = kUnknown;  // of the alarm's target
    uint32_t id = 0;          // of the alarm's target, 24 bits; 0 none
};

// PFLAA: one target.
struct FlarmTarget {
    int alarm_level = 0;
    double north_m = 0, east_m = 0, vertical_m = 0; // from the own aircraft, vertical up positive
    int id_type = 2;                                // 0 random, 1 ICAO, 2 FLARM, 3 anonymous
    uint32_t id = 0;                                // 24 bits
    double track_deg = kUnknown;                    // 0 to 359, NaN when the target hides it
    double turn_rate_degps = kUnknown;              // left empty by current FLARMs
    double ground_speed_ms = kUnknown;
    double climb_ms = kUnknown;
    int aircraft_type = 1;                          // 1 glider, 0 to 15
};

// What a FLARM sent in its last second: its status and the targets after it.
struct FlarmTraffic {
    FlarmStatus status;
    std::vector<FlarmTarget> targets;
};

} // namespace panelhost
