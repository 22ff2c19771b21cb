// progress_line.h - one line on a terminal, redrawn in place: how much of the
// flight is done, how fast it flies, and the time left. Quiet when the
// stream is not a terminal.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "clock_text.h"

namespace panelhost {

class ProgressLine {
public:
    // `total_s` is the flight's length (0 when unknown); `to_terminal` says
    // whether `stream` is one (isatty).
    ProgressLine(std::FILE *stream, bool to_terminal, double total_s);
    ~ProgressLine();

    // At most a few redraws a second, whatever the call rate.
    void update(double flight_time_s);
    // Clears the line, so that what follows starts on a clean one.
    void finish();

    // The text of the line at `flight_time_s`, flown in `wall_s` of wall time.
    static std::string text(double flight_time_s, double total_s, double wall_s, int width);

private:
    std::FILE *stream_;
    bool active_;
    double total_s_;
    std::chrono::steady_clock::time_point started_, last_drawn_;
};


} // namespace panelhost
