// script_runner.h - the host's script mode: a line-by-line automation
// language that loads gauges, sets variables and the clock, runs frames,
// clicks, and prints what the gauges show. The language is described in
// docs/script-language.md.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "panel_host.h"

namespace panelhost {

// A fault in a script line; reported as FILE:LINE: message. The message
// shows control bytes escaped (a NUL in a word does not cut it short) and
// is cut to a readable length.
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string &message);
};

// A stop asked for by a signal, seen between commands or frames.
class ScriptStopped : public ScriptError {
public:
    explicit ScriptStopped(int signal_number);
};

class ScriptRunner {
public:
    ScriptRunner(Host &host, std::ostream &out);

    // Runs the script; returns 0, or 2 after printing "FILE:LINE: message"
    // to `err` for the first faulty line, or 128 + the signal's number after
    // a stop signal (the script ends at the next command or frame).
    int run(std::istream &in, const std::string &file_name, std::ostream &err);
    // The same without setting the clock to 0 first: runs more lines after
    // an earlier run (a driver's own lines, then the user's script).
    int run_lines(std::istream &in, const std::string &file_name, std::ostream &err);

    using Words = std::vector<std::string>;
    using Command = std::function<void(const Words &)>;
    // Adds a command; `words` excludes the command name. Drivers outside
    // this file (flights, live links, the panel layout) add theirs here.
    void add_command(const std::string &name, Command command);

    Host &host() { return host_; }
    std::ostream &out() { return out_; }
    // The panel clock as the script has set it.
    uint64_t clock_ms() const { return clock_ms_; }
    void set_clock_ms(uint64_t ms);

    // One panel frame, the one path every command that runs frames takes:
    // each frame input (a flight, a live link) sets its host variables for
    // the clock's time, the host updates and draws every gauge, then the
    // presenter (a window) shows the result. `draw` false skips the drawing
    // of a headless frame nobody looks at (a presenter that shows frames
    // always gets them drawn).
    void frame(bool draw = true);
    using FrameInput = std::function<void(uint64_t clock_ms)>;
    void add_frame_input(FrameInput input);
    // Called after each frame (after the presenter) with the frame's clock:
    // the replay's checkpoints.
    void add_frame_observer(FrameInput observe);
    // `shows_frames` false: a presenter that only watches (a headless
    // recorder) and has the host draw when it takes a picture.
    void set_presenter(std::function<void()> present, bool shows_frames = true);

    // At most `frames` more frames in this run; the frame after them stops
    // the script with an error. Fuzzing caps runs with it so that no input
    // runs for long, whatever counts or times it asks for.
    void set_frame_budget(uint64_t frames) { frame_budget_ = frames; }

    // The longest script line read; a longer one stops the script.
    static constexpr size_t kMaxLineChars = 65536;

private:
    void execute(const Words &words);
    Gauge &gauge(const std::string &name);
    void show(Gauge &g);

    Host &host_;
    std::ostream &out_;
    std::map<std::string, Command> commands_;
    std::vector<FrameInput> frame_inputs_;
    std::vector<FrameInput> frame_observers_;
    std::function<void()> present_;
    bool presenter_shows_frames_ = false;
    uint64_t clock_ms_ = 0;
    uint64_t frame_budget_ = UINT64_MAX;
};

// Argument readers; each throws ScriptError naming what was expected.
void expect_count(const ScriptRunner::Words &w, size_t min, size_t max, const char *usage);
int64_t parse_integer(const std::string &word, const char *what, int64_t min, int64_t max);
double parse_value(const std::string &word);

} // namespace panelhost
