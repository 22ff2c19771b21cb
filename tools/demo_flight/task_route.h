// task_route.h - the home field and one task of a waypoint file in the
// navigator's comma-separated format, as the demo pilot flies them.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace demoflight {

struct RoutePoint {
    std::string code;
    std::string name;
    double latitude_deg = 0;  // north positive
    double longitude_deg = 0; // east positive
    double elevation_m = 0;
};

struct TaskRoute {
    RoutePoint home;                 // the first point marked H
    std::vector<RoutePoint> points;  // turn point 0 (the start) to the finish
};

class RouteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the file's points and the turn points of task `letter` (A to J),
// numbered from 0 without gaps. Throws RouteError "FILE:LINE: message" for a
// point the task names that the file lacks, or a task with fewer than two
// turn points.
TaskRoute read_task_route(const std::string &path, char letter);

} // namespace demoflight
