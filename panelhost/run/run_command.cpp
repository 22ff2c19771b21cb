#include "working_directory.h"
#include "run_command.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "flight_recorder.h"
#include "output_folder.h"
#include "option_checks.h"
#include "panel_window.h"
#include "panel_host.h"
#include "panel_layout.h"
#include "progress_line.h"
#include "script_runner.h"
#include "stop_signal.h"
#include "sources/igc_reader.h"

namespace panelhost {

namespace fs = std::filesystem;

namespace {

// The most a run's script may hold.
constexpr size_t kMaxScriptBytes = size_t{1} << 20;

// A fault in what the user gave: reported as it is, exit status 2.
struct RunError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

fs::path existing_file(const std::string &path, const char *what)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || !std::ifstream(path))
        throw RunError(path + ": cannot open the " + what);
    return fs::absolute(path);
}

// The flight log, read once through the IGC reader's own limits; a log
// that is no regular file (a pipe: `run /dev/stdin`) is kept in memory to
// be written into the output folder, since it cannot be read twice.
struct FlightLog {
    fs::path path;
    std::string piped_bytes; // the whole log when it came through a pipe
    double length_s = 0;
};

FlightLog read_flight_log(const std::string &path)
{
    FlightLog log;
    std::error_code ec;
    const auto kind = fs::status(path, ec).type();
    std::ostringstream quiet; // the warnings come when the script loads the flight
    try {
        if (kind == fs::file_type::regular) {
            log.path = existing_file(path, "flight log");
            const IgcFlight flight = read_igc(log.path.string(), quiet, [] { return stop_signal() != 0; });
            log.length_s = flight.fixes.back().time_s - flight.fixes.front().time_s;
            return log;
        }
        if (kind != fs::file_type::fifo && kind != fs::file_type::character)
            throw RunError(path + ": cannot open the flight log");
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw RunError(path + ": cannot open the flight log");
        std::string bytes(IgcParser::kMaxFileBytes + 1, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(in.gcount()));
        if (bytes.size() > IgcParser::kMaxFileBytes)
            throw RunError(path + ": larger than " + std::to_string(IgcParser::kMaxFileBytes >> 20) +
                           " MB; not a flight the panel can replay");
        const IgcFlight flight = parse_igc(bytes, path, quiet);
        log.length_s = flight.fixes.back().time_s - flight.fixes.front().time_s;
        log.piped_bytes = std::move(bytes);
        return log;
    } catch (const IgcError &e) {
        throw RunError(e.what());
    }
}

// Thrown by the presenter when the user closes the window mid-flight.
struct WindowClosed {};

struct RunPlan {
    fs::path flight, waypoints, out_dir;
    std::string script_text, script_name;
    double length_s = 0;
    std::unique_ptr<OutputFolder> out;
};

RunPlan plan_run(const RunOptions &o, const HostFolders &folders)
{
    RunPlan plan;
    const fs::path demo = fs::path(folders.data) / "demo";
    const bool is_demo = o.flight.empty();
    FlightLog log = read_flight_log(is_demo ? (demo / "demo.igc").string() : o.flight);
    plan.flight = log.path;
    plan.length_s = log.length_s;
    plan.waypoints = existing_file(o.waypoints.empty() ? (demo / "ROUTICA.dat").string() : o.waypoints,
                                   "waypoint file");
    if (!o.script.empty() || is_demo) {
        const fs::path script = existing_file(o.script.empty() ? (demo / "demo.script").string() : o.script, "script");
        std::ifstream in(script, std::ios::binary);
        // A script is lines of a few words; one larger than this is no script.
        std::string text(kMaxScriptBytes + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxScriptBytes)
            throw RunError(script.string() + ": larger than " + std::to_string(kMaxScriptBytes >> 20) +
                           " MB; not a script");
        plan.script_text = std::move(text);
        plan.script_name = o.script.empty() ? script.string() : o.script;
    } else {
        char fly[64];
        std::snprintf(fly, sizeof fly, "fly %.1f\n", plan.length_s);
        plan.script_text = std::string("press routica_nav ON\n") + fly;
        plan.script_name = "<default script>";
    }
    try {
        plan.out = std::make_unique<OutputFolder>(o.out_dir, "panel-run", o.force);
    } catch (const std::runtime_error &e) {
        throw RunError(e.what());
    }
    plan.out_dir = plan.out->path();
    std::error_code ec;
    const fs::path waypoints_copy = plan.out_dir / "ROUTICA.dat";
    // The waypoint file may be the output folder's own copy already.
    if (!fs::equivalent(plan.waypoints, waypoints_copy, ec)) {
        // Whatever stands there, a link to a file outside too, is replaced
        // by a file of our own rather than written through.
        fs::remove(waypoints_copy, ec);
        fs::copy_file(plan.waypoints, waypoints_copy, ec);
        if (ec)
            throw RunError(waypoints_copy.string() + ": cannot write: " + ec.message());
    }
    if (plan.flight.empty()) {
        plan.flight = plan.out_dir / "flight.igc";
        std::ofstream copy(plan.flight, std::ios::binary);
        copy.write(log.piped_bytes.data(), static_cast<std::streamsize>(log.piped_bytes.size()));
        copy.close();
        if (!copy)
            throw RunError(plan.flight.string() + ": cannot write");
    }
    return plan;
}

// The lines the run starts with: the whole panel (the glider layout) and
// the flight.
std::string prelude(const RunPlan &plan)
{
    return "panel " + default_layout_path() + "\nflight " + plan.flight.string() + "\n";
}

} // namespace

CLI::App *add_run_subcommand(CLI::App &app, RunOptions &o)
{
    CLI::App *run = app.add_subcommand("run", "Fly a flight log through the whole panel (the demo flight when "
                                              "none is named) and keep pictures, a CSV and the status files");
    run->add_option("FLIGHT", o.flight, "IGC flight log (default: the bundled demo flight)");
    run->add_option("--waypoints", o.waypoints, "Waypoint file for the navigator (default: the demo's)");
    run->add_option("--script", o.script, "Script of button presses and flying (default: the demo's, or "
                                          "switch the navigator on and fly the whole flight)");
    run->add_option("--out", o.out_dir, "Output folder (default: ./panel-run-YYYYMMDD-HHMMSS)");
    run->add_flag("--window", o.window, "Fly it live in a window");
    run->add_flag("--force", o.force, "Replace the run an --out folder already holds");
    run->add_option("--speed", o.speed, "In the window: flight seconds per second (default 20)")
        ->check(finite_number())
        ->check(CLI::Range(0.01, 10000.0));
    return run;
}

int run_panel(const RunOptions &options, const HostFolders &folders, const FlightOptions &flight_options,
              const LiveOptions &live, std::ostream &out, std::ostream &err)
{
    RunPlan plan;
    try {
        plan = plan_run(options, folders);
    } catch (const RunError &e) {
        err << "panelhost run: " << e.what() << '\n';
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    // Every line the run prints while it flies clears the progress line first.
    ProgressLine progress(stderr, isatty(STDERR_FILENO) != 0, plan.length_s);
    ProgressClearingStream flying_out(out, progress), flying_err(err, progress);
    const fs::path started_in = fs::current_path();
    WorkingDirectory work(plan.out_dir);
    Host host(folders.modules);
    ScriptRunner runner(host, flying_out);
    runner.set_file_folder(started_in);
    add_flight_commands(runner, flight_options, flying_err);
    LiveSession live_session(runner, live, flying_err, options.window, flight_options.mapper);
    std::istringstream prelude_lines(prelude(plan));
    if (runner.run(prelude_lines, "<panel and flight>", flying_err) != 0)
        return 2;

    std::unique_ptr<FlightRecorder> recorder;
    try {
        recorder = std::make_unique<FlightRecorder>(host, plan.out_dir);
    } catch (const std::runtime_error &e) {
        err << "panelhost run: " << e.what() << '\n';
        return 2;
    }
    std::optional<PanelWindow> window;
    if (options.window) {
        try {
            window.emplace(host, "panelhost run", plan.out_dir.string());
        } catch (const WindowError &e) {
            err << "panelhost run: " << e.what() << '\n';
            return 2;
        }
    }
    const uint64_t start_ms = runner.clock_ms();
    double flight_time_s = 0;
    std::optional<PanelWindow::Clock::time_point> shown_from; // wall time of flight time 0 in the window
    PanelWindow::Clock::time_point last_shown{};
    runner.set_presenter([&] {
        // Signed: a script's `clock` may stand before the first fix, where
        // the recorder writes no rows.
        flight_time_s = (static_cast<double>(runner.clock_ms()) - static_cast<double>(start_ms)) / 1000.0;
        recorder->after_frame(flight_time_s);
        progress.update(flight_time_s);
        if (!window)
            return;
        // In the window each frame is due when its flight time, at --speed,
        // has come; faster than the display refreshes, only the frames a
        // refresh apart are shown.
        const auto now = PanelWindow::Clock::now();
        if (!shown_from)
            shown_from = now - std::chrono::duration_cast<PanelWindow::Clock::duration>(
                                   std::chrono::duration<double>(flight_time_s / options.speed));
        const auto due = *shown_from + std::chrono::duration_cast<PanelWindow::Clock::duration>(
                                           std::chrono::duration<double>(flight_time_s / options.speed));
        if (due >= now || now - last_shown >= window->refresh_period()) {
            window->present();
            last_shown = now;
        }
        if (!window->wait_until(due))
            throw WindowClosed{};
        host.repeat_held();
    }, window.has_value());
    std::istringstream script(plan.script_text);
    int status = 0;
    try {
        status = runner.run_lines(script, plan.script_name, flying_err);
        // The end stays on screen a moment before the window goes.
        if (window && status == 0)
            window->wait_until(PanelWindow::Clock::now() + std::chrono::seconds(3));
    } catch (const WindowClosed &) {
    }
    runner.set_presenter({});
    progress.finish();
    if (status != 0)
        return status;

    std::string error;
    if (!recorder->finish(flight_time_s, error)) {
        err << "panelhost run: " << error << '\n';
        return 2;
    }
    const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string dir = plan.out_dir.string();
    out << "panelhost run: flew " << clock_text(flight_time_s) << " of flight in " << clock_text(wall_s) << '\n'
        << "  pictures:      " << dir << "/pictures/ (" << recorder->pictures() << ")\n"
        << "  contact sheet: " << recorder->sheet_path().string() << '\n'
        << "  CSV:           " << recorder->csv_path().string() << " (" << recorder->rows() << " rows)\n"
        << "  status files:  " << dir << "/ROUTICA.MAX, " << dir << "/ROUTICA.TGT\n";
    return 0;
}

} // namespace panelhost
