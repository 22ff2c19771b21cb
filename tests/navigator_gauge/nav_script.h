// nav_script.h - writing panelhost scripts that drive the navigator as a
// pilot would, and reading back what `show routica_nav` printed.
#pragma once

#include <map>
#include <sstream>
#include <string>

#include "run_panelhost.h"

// One `show routica_nav` of the navigator's thirteen elements.
struct NavScreen {
    std::string title, second;
    std::string arrow, bearing_label, distance_label, track_label, satellite;
    std::string bearing, track, distance_point, distance_whole, distance_tenths;

    // One readable line: title | second | arrow n | labels bdts | brg .. |
    // trk .. | dist whole point tenths.
    std::string line() const;
};

class NavScript {
public:
    NavScript();

    NavScript &raw(const std::string &line);
    // The own position in minutes of arc (north and east positive) as host
    // variables 71 and 72.
    NavScript &position(double latitude_min, double longitude_min);
    NavScript &var(int id, double value);

    // Clicks in the middle of a button.
    NavScript &on() { return click(108, 31); }
    NavScript &go() { return click(205, 31); }
    NavScript &left(int times = 1) { return click(38, 284, times); }
    NavScript &up(int times = 1) { return click(119, 284, times); }
    NavScript &down(int times = 1) { return click(194, 284, times); }
    NavScript &right(int times = 1) { return click(274, 284, times); }
    NavScript &click(int x, int y, int times = 1);

    // Two seconds on the panel clock and a frame: a recompute.
    NavScript &recompute() { return raw("advance 2000").raw("frame"); }
    // Two frames and a `show` under `label`: the second frame lets a state
    // that the first frame's recompute changed (zone, stopwatch) settle.
    NavScript &look(const std::string &label);
    // A recompute, then a look: the pilot pauses on the page.
    NavScript &pause_and_look(const std::string &label) { return recompute().look(label); }

    std::string text() const { return script_.str(); }

private:
    std::ostringstream script_;
};

// The screens printed under each label of a run's output.
std::map<std::string, NavScreen> screens(const testsupport::HostRun &run);
