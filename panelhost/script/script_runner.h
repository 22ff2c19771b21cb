// script_runner.h - the host's script mode: a line-by-line automation
// language that loads gauges, sets variables and the clock, runs frames,
// clicks, and prints what the gauges show. The language is described in
// docs/script-language.md.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "drive/frame_loop.h"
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

// Runs script lines; every frame a command runs goes through the frame
// loop it was given.
class ScriptRunner {
public:
    ScriptRunner(FrameLoop &loop, std::ostream &out);
    // A runner with a frame loop of its own, for a script alone.
    ScriptRunner(Host &host, std::ostream &out);
    ~ScriptRunner();

    // Runs the script; returns 0, or 2 after printing "FILE:LINE: message"
    // to `err` for the first faulty line, or 128 + the signal's number after
    // a stop signal (the script ends at the next command or frame). A loop
    // stopped by its presenter (the window closed) ends the script with 0.
    int run(std::istream &in, const std::string &file_name, std::ostream &err);
    // The same without setting the clock to 0 first: runs more lines after
    // an earlier run (a driver's own lines, then the user's script).
    int run_lines(std::istream &in, const std::string &file_name, std::ostream &err);

    using Words = std::vector<std::string>;
    using Command = std::function<void(const Words &)>;
    // Adds a command; `words` excludes the command name. Drivers outside
    // this file (flights, live links, the panel layout) add theirs here.
    void add_command(const std::string &name, Command command);

    FrameLoop &loop() { return loop_; }
    Host &host() { return loop_.host(); }
    std::ostream &out() { return out_; }
    // The panel clock as the script has set it.
    uint64_t clock_ms() const { return loop_.clock_ms(); }
    void set_clock_ms(uint64_t ms) { loop_.set_clock_ms(ms); }

    // The longest script line read; a longer one stops the script.
    static constexpr size_t kMaxLineChars = 65536;

private:
    void add_commands();
    void execute(const Words &words);
    // Throws for a loop stopped by a signal or its budget.
    void check_stopped();
    Gauge &gauge(const std::string &name);
    void show(Gauge &g);

    std::unique_ptr<FrameLoop> own_loop_;
    FrameLoop &loop_;
    Host &host_;
    std::ostream &out_;
    std::map<std::string, Command> commands_;
};

// Argument readers; each throws ScriptError naming what was expected.
void expect_count(const ScriptRunner::Words &w, size_t min, size_t max, const char *usage);
int64_t parse_integer(const std::string &word, const char *what, int64_t min, int64_t max);
double parse_value(const std::string &word);

} // namespace panelhost
