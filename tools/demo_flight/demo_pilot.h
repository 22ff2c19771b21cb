// demo_pilot.h - a pilot that flies a task by itself in a simple model of
// the air: an aerotow from the home field, circling climbs in thermals that
// drift with the wind, glides at speed-to-fly between them, banked turns at
// the turn points, a final glide, a circuit and a landing at home.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "glider_polar.h"
#include "task_route.h"

namespace demoflight {

// The aircraft once per second of flight.
struct FlightSample {
    int t_s = 0;                 // seconds since the recording began
    double latitude_deg = 0;
    double longitude_deg = 0;
    double altitude_m = 0;       // above mean sea level (GNSS)
    double airspeed_ms = 0;      // true airspeed
    double vertical_speed_ms = 0;
    double turn_rate_degps = 0;  // positive turning right
    double heading_deg = 0;
    bool on_ground = true;
};

// The moments a pilot would press buttons at.
struct FlightEvent {
    enum Kind { TakeOff, Release, TurnPointReached, Landed, Stopped } kind;
    double t_s = 0;
    int turn_point = -1; // TurnPointReached: its number in the task
    std::string name;
};

struct DemoWeather {
    double wind_from_deg = 250;
    double wind_speed_ms = 4.0;
    double cloud_base_m = 2300;   // thermals stop here (above sea level)
    uint32_t seed = 20260713;     // thermal positions and strengths
};

struct DemoFlight {
    std::vector<FlightSample> samples;
    std::vector<FlightEvent> events;
};

DemoFlight fly_task(const TaskRoute &route, const GliderPolar &polar, const DemoWeather &weather);

} // namespace demoflight
