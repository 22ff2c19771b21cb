#include "working_directory.h"
#include "run_command.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <tuple>
#include <utility>

#include "flight_recorder.h"
#include "panel_window.h"
#include "panel_host.h"
#include "panel_layout.h"
#include "progress_line.h"
#include "script_runner.h"
#include "sources/igc_reader.h"
#include "waypoint_file.h"

namespace panelhost {

namespace fs = std::filesystem;

namespace {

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

// The flight's length in seconds and its date, read with the host's IGC
// reader (its warnings about bad lines come when the script loads the flight).
std::pair<double, std::optional<IgcDate>> flight_length_s(const fs::path &igc)
{
    std::ifstream in(igc, std::ios::binary);
    std::ostringstream quiet;
    IgcParser parser(igc.string(), quiet);
    std::string line;
    while (std::getline(in, line))
        parser.line(line);
    const IgcFlight flight = parser.finish(); // IgcError when it has no usable fix
    return {flight.fixes.back().time_s - flight.fixes.front().time_s, flight.date};
}

// The UTC of a moment of the log: its date and time, or the time alone
// when the log has no date.
std::string log_utc_text(const std::optional<IgcDate> &date, double seconds_of_day)
{
    if (!known(seconds_of_day))
        return {};
    if (date)
        return utc_text(utc_midnight_epoch_s(date->year, date->month, date->day) + seconds_of_day);
    const long s = static_cast<long>(std::floor(seconds_of_day)) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// Thrown by the presenter when the user closes the window mid-flight.
struct WindowClosed {};

struct RunPlan {
    fs::path flight, waypoints, out_dir;
    std::string routica; // the navigator's waypoint file, converted
    std::string script_text, script_name;
    double length_s = 0;
    std::optional<IgcDate> date;
};

RunPlan plan_run(const RunOptions &o, const HostFolders &folders, std::ostream &err)
{
    RunPlan plan;
    const fs::path demo = fs::path(folders.data) / "demo";
    const bool is_demo = o.flight.empty();
    plan.flight = existing_file(is_demo ? (demo / "demo.igc").string() : o.flight, "flight log");
    plan.waypoints = existing_file(o.waypoints.empty() ? (demo / "ROUTICA.dat").string() : o.waypoints,
                                   "waypoint file");
    try {
        std::tie(plan.length_s, plan.date) = flight_length_s(plan.flight);
        plan.routica = load_waypoint_file(plan.waypoints, o.home, err);
    } catch (const IgcError &e) {
        throw RunError(e.what());
    } catch (const WaypointFileError &e) {
        throw RunError(e.what());
    }
    if (!o.script.empty() || is_demo) {
        const fs::path script = existing_file(o.script.empty() ? (demo / "demo.script").string() : o.script, "script");
        std::ifstream in(script);
        std::ostringstream text;
        text << in.rdbuf();
        plan.script_text = text.str();
        plan.script_name = o.script.empty() ? script.string() : o.script;
    } else {
        char fly[64];
        std::snprintf(fly, sizeof fly, "fly %.1f\n", plan.length_s);
        plan.script_text = std::string("press routica_nav ON\n") + fly;
        plan.script_name = "<default script>";
    }
    plan.out_dir = fs::absolute(o.out_dir.empty() ? timestamped_folder_name("panel-run") : o.out_dir);
    std::error_code ec;
    fs::create_directories(plan.out_dir, ec);
    if (ec || !fs::is_directory(plan.out_dir))
        throw RunError(plan.out_dir.string() + ": cannot make the output folder" +
                       (ec ? ": " + ec.message() : std::string()));
    try {
        write_waypoint_file(plan.out_dir / "ROUTICA.dat", plan.routica);
    } catch (const WaypointFileError &e) {
        throw RunError(e.what());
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
    run->add_option("--waypoints", o.waypoints, "Waypoint file for the navigator: ROUTICA.dat or SeeYou CUP, "
                                                "whose tasks become tasks A to J (default: the demo's)");
    run->add_option("--home", o.home, "The home point of a CUP waypoint file, by name or code (default: its "
                                      "first airfield)");
    run->add_option("--script", o.script, "Script of button presses and flying (default: the demo's, or "
                                          "switch the navigator on and fly the whole flight)");
    run->add_option("--out", o.out_dir, "Output folder (default: ./panel-run-YYYYMMDD-HHMMSS)");
    run->add_flag("--window", o.window, "Fly it live in a window");
    run->add_option("--speed", o.speed, "In the window: flight seconds per second (default 20)")
        ->check(CLI::Range(0.01, 10000.0));
    return run;
}

int run_panel(const RunOptions &options, const HostFolders &folders, const FlightOptions &flight_options,
              const LiveOptions &live, std::ostream &out, std::ostream &err)
{
    RunPlan plan;
    try {
        plan = plan_run(options, folders, err);
    } catch (const RunError &e) {
        err << "panelhost run: " << e.what() << '\n';
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    WorkingDirectory work(plan.out_dir);
    Host host(folders.modules);
    ScriptRunner runner(host, out);
    // The CSV's UTC, ground speed and track: from each state the flight applies.
    FlightMoment moment;
    FlightOptions recorded = flight_options;
    recorded.mapper.on_applied = [&moment, &plan](const AircraftState &s, const DerivedValues &, double) {
        moment = flight_moment(s, log_utc_text(plan.date, s.sim_time_s));
    };
    add_flight_commands(runner, recorded, err);
    LiveSession live_session(runner, live, err, options.window, flight_options.mapper);
    std::istringstream prelude_lines(prelude(plan));
    if (runner.run(prelude_lines, "<panel and flight>", err) != 0)
        return 2;

    std::unique_ptr<FlightRecorder> recorder;
    try {
        recorder = std::make_unique<FlightRecorder>(host, plan.out_dir, &moment);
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
    ProgressLine progress(stderr, isatty(STDERR_FILENO) != 0, plan.length_s);
    const uint64_t start_ms = runner.clock_ms();
    double flight_time_s = 0;
    std::optional<PanelWindow::Clock::time_point> shown_from; // wall time of flight time 0 in the window
    PanelWindow::Clock::time_point last_shown{};
    runner.set_presenter([&] {
        flight_time_s = static_cast<double>(runner.clock_ms() - start_ms) / 1000.0;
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
        status = runner.run_lines(script, plan.script_name, err);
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
        << "  pictures:      " << dir << "/pictures/ (" << recorder->pictures().size() << ")\n"
        << "  contact sheet: " << recorder->sheet_path().string() << '\n'
        << "  CSV:           " << recorder->csv_path().string() << " (" << recorder->rows() << " rows)\n"
        << "  status files:  " << dir << "/ROUTICA.MAX, " << dir << "/ROUTICA.TGT\n";
    return 0;
}

} // namespace panelhost
