#include "telling_moments.h"

namespace panelhost {

namespace {

std::string trimmed(const std::string &text)
{
    const size_t begin = text.find_first_not_of(' ');
    const size_t end = text.find_last_not_of(' ');
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

} // namespace

std::string TellingMoments::page_key(const std::string &title)
{
    if (title.starts_with("Wind"))
        return "Wind";
    return title;
}

// The pages that name the point flown to on their second line. Circling at
// the arrival ring flips them back and forth for as long as the climb
// lasts: each is telling once per approach to a point, not at each flip.
bool TellingMoments::names_a_point(const std::string &shown)
{
    return shown == "Navigate to" || shown == "Close To" || shown == "Arrival!";
}

bool TellingMoments::recently_pictured(const std::string &key, double flight_time_s) const
{
    const auto it = pictured_at_.find(key);
    return it != pictured_at_.end() && flight_time_s - it->second < kSameTitleS;
}

std::optional<TellingMoment> TellingMoments::observe(double flight_time_s, const std::string &title,
                                                     const std::string &second)
{
    const std::string shown = trimmed(title);
    const std::string key = page_key(shown);
    std::optional<TellingMoment> moment;
    const bool about_a_point = names_a_point(shown);
    // A new point shown on the navigation pages is a new approach: its
    // pages are telling again.
    if (about_a_point && trimmed(second) != approach_point_) {
        approach_point_ = trimmed(second);
        approach_pictured_.clear();
    }
    // Back at a point's rings after a while away: a new approach to it.
    if (shown == "Close To" || shown == "Arrival!") {
        if (last_near_s_ >= 0 && flight_time_s - last_near_s_ >= kNewApproachS)
            approach_pictured_.clear();
        last_near_s_ = flight_time_s;
    }
    if (first_) {
        moment = TellingMoment{flight_time_s, "start"};
        first_ = false;
    } else if (key != key_ && (about_a_point ? !approach_pictured_.contains(key)
                                              : !recently_pictured(key, flight_time_s))) {
        std::string reason = shown.empty() ? std::string("navigator off") : shown;
        const std::string point = trimmed(second);
        if ((shown == "Close To" || shown == "Arrival!") && !point.empty())
            reason += " " + point;
        moment = TellingMoment{flight_time_s, reason};
    } else if (flight_time_s >= next_periodic_s_) {
        moment = TellingMoment{flight_time_s, kPeriodicReason};
    }
    key_ = key;
    if (moment) {
        pictured_at_[key] = flight_time_s;
        if (about_a_point)
            approach_pictured_.insert(key);
        // The periodic pictures count from the last picture of any kind.
        next_periodic_s_ = flight_time_s + kEveryS;
    }
    return moment;
}

} // namespace panelhost
