// telling_moments.h - picks the moments of a flight worth a picture from
// what the navigator's screen shows: each change of page or title (its
// pages, "Close To", "Arrival!", the task's next turn point; each of the
// pages naming a point once per approach to it, an approach ending when a
// new point is named or the point's rings have not shown for a while), and
// one every few minutes of flight time.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace panelhost {

struct TellingMoment {
    double flight_time_s = 0;
    std::string reason; // the caption: what changed, e.g. "Arrival! Fulda"
};

class TellingMoments {
public:
    static constexpr double kEveryS = 300;     // a picture every 5 minutes of flight
    static constexpr double kSameTitleS = 30;  // a title that flickers back is shown once per this
    // Away from a point's rings this long, "Close To" and "Arrival!" at the
    // same point are a new approach: home, left at take-off and reached
    // again at the end, is pictured both times.
    static constexpr double kNewApproachS = 120;
    // The caption of the pictures taken every kEveryS.
    static constexpr const char *kPeriodicReason = "flight time";

    // Whether a moment is marked on the replay's timeline (and stepped to
    // with N and B): the telling ones, not the periodic pictures, which
    // would drown them.
    static bool marked(const TellingMoment &moment) { return moment.reason != kPeriodicReason; }

    // The screen after one frame: its two lines as the navigator shows them
    // (trailing blanks are ignored). Returns the moment when this frame is one.
    std::optional<TellingMoment> observe(double flight_time_s, const std::string &title, const std::string &second);

private:
    // What a page is known by: its title, with the live figures of the wind
    // page left out.
    static std::string page_key(const std::string &title);
    bool recently_pictured(const std::string &key, double flight_time_s) const;
    static bool names_a_point(const std::string &shown);

    bool first_ = true;
    std::string key_;
    std::map<std::string, double> pictured_at_; // page key -> flight time of its last picture
    double next_periodic_s_ = kEveryS;
    std::string approach_point_;              // the point the navigation pages name
    std::set<std::string> approach_pictured_; // their titles pictured since it came
    double last_near_s_ = -1;                 // when "Close To" or "Arrival!" last showed; -1: never
};

} // namespace panelhost
