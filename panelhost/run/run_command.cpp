#include "working_directory.h"
#include "run_command.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "flight_recorder.h"
#include "panel_window.h"
#include "panel_host.h"
#include "panel_layout.h"
#include "progress_line.h"
#include "script_runner.h"
#include "sources/igc_reader.h"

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

// The flight's length in seconds, read with the host's IGC reader (its
// warnings about bad lines come when the script loads the flight).
double flight_length_s(const fs::path &igc)
{
    std::ifstream in(igc, std::ios::binary);
    std::ostringstream quiet;
    IgcParser parser(igc.string(), quiet);
    std::string line;
    while (std::getline(in, line))
        parser.line(line);
    const IgcFlight flight = parser.finish(); // IgcError when it has no usable fix
    return flight.fixes.back().time_s - flight.fixes.front().time_s;
}

// Thrown by the presenter when the user closes the window mid-flight.
struct WindowClosed {};

struct RunPlan {
    fs::path flight, waypoints, out_dir;
    std::string script_text, script_name;
    double length_s = 0;
};

RunPlan plan_run(const RunOptions &o, const HostFolders &folders)
{
    RunPlan plan;
    const fs::path demo = fs::path(folders.data) / "demo";
    const bool is_demo = o.flight.empty();
    plan.flight = existing_file(is_demo ? (demo / "demo.igc").string() : o.flight, "flight log");
    plan.waypoints = existing_file(o.waypoints.empty() ? (demo / "ROUTICA.dat").string() : o.waypoints,
                                   "waypoint file");
    try {
        plan.length_s = flight_length_s(plan.flight);
    } catch (const IgcError &e) {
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
    fs::copy_file(plan.waypoints, plan.out_dir / "ROUTICA.dat", fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw RunError((plan.out_dir / "ROUTICA.dat").string() + ": cannot write: " + ec.message());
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
    run->add_option("--speed", o.speed, "In the window: flight seconds per second (default 20)")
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
    WorkingDirectory work(plan.out_dir);
    Host host(folders.modules);
    ScriptRunner runner(host, out);
    const AddReplayPart add_replay_part = add_flight_commands(runner, flight_options, err);
    LiveSession live_session(runner, live, err, options.window, flight_options.mapper);
    std::istringstream prelude_lines(prelude(plan));
    if (runner.run(prelude_lines, "<panel and flight>", err) != 0)
        return 2;

    std::unique_ptr<FlightRecorder> recorder;
    try {
        recorder = std::make_unique<FlightRecorder>(host, plan.out_dir);
    } catch (const std::runtime_error &e) {
        err << "panelhost run: " << e.what() << '\n';
        return 2;
    }
    // A seek in the script takes the CSV and the pictures with it.
    add_replay_part([&recorder] { return recorder->save_state(); });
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
