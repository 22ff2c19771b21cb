// timeline.h - the strip the replay window shows under the panel: the
// flight's altitude trace with its telling moments and climbs marked, the
// replay's place in it, and a line of text (flight time, UTC, speed, pause,
// or the keys). Drawn by the host with cairo; it is not a gauge.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framebuffer.h"
#include "sources/igc_reader.h"

namespace panelhost {

// The flight times at which a climb starts: from a fix on, the next minute
// gains at least kClimbGainM after at least a minute without such a gain.
std::vector<double> climb_starts(const IgcFlight &flight);

class Timeline {
public:
    static constexpr int kHeight = 56;
    static constexpr double kClimbGainM = 50;

    explicit Timeline(const IgcFlight &flight);

    // What the text line says.
    struct State {
        double flight_time_s = 0;
        double speed = 1;
        bool paused = false;
        bool ended = false;     // at the last fix, waiting for a key
        bool show_keys = false; // H or F1 pressed
        std::optional<double> seeking_to_s; // a seek under way, flying there
    };
    // Draws the strip `width` pixels wide; `moments` are the telling
    // moments found so far (flight seconds).
    const Framebuffer &draw(int width, const State &state, const std::vector<double> &moments);
    // The flight time under strip pixel x.
    double time_at(int x) const;
    double duration_s() const { return duration_s_; }
    const std::vector<double> &climbs() const { return climbs_; }

    // The line of keys H shows.
    static const char *keys_text();

private:
    std::vector<double> times_s_, altitudes_m_;
    double duration_s_ = 0, start_utc_s_ = 0;
    double low_m_ = 0, high_m_ = 1;
    std::vector<double> climbs_;
    Framebuffer strip_;
};

} // namespace panelhost
