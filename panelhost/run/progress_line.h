// progress_line.h - one line on a terminal, redrawn in place: how much of the
// flight is done, how fast it flies, and the time left. Quiet when the
// stream is not a terminal.
#pragma once

#include <chrono>
#include <cstdio>
#include <ostream>
#include <streambuf>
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
    // Clears the line for another line to be printed; the next update
    // draws it again below that line.
    void clear();

    // The text of the line at `flight_time_s`, flown in `wall_s` of wall time.
    static std::string text(double flight_time_s, double total_s, double wall_s, int width);

private:
    std::FILE *stream_;
    bool active_;
    bool shown_ = false;
    double total_s_;
    std::chrono::steady_clock::time_point started_, last_drawn_;
};

// An output stream whose text reaches `target` only after the progress line
// is cleared (and is flushed at once while the line is active): no other
// line is ever printed onto the progress line.
class ProgressClearingStream : public std::ostream {
public:
    ProgressClearingStream(std::ostream &target, ProgressLine &progress);

private:
    class Buffer : public std::streambuf {
    public:
        Buffer(std::ostream &target, ProgressLine &progress) : target_(target), progress_(progress) {}

    protected:
        int overflow(int c) override;
        std::streamsize xsputn(const char *text, std::streamsize count) override;
        int sync() override;

    private:
        std::ostream &target_;
        ProgressLine &progress_;
    };
    Buffer buffer_;
};

} // namespace panelhost
