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
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>

#include "drive/frame_loop.h"
#include "flight_recorder.h"
#include "option_checks.h"
#include "run_folder.h"
#include "panel_window.h"
#include "run_window.h"
#include "panel_host.h"
#include "panel_layout.h"
#include "progress_line.h"
#include "replay_controls.h"
#include "script_runner.h"
#include "stop_signal.h"
#include "routica_records.h"
#include "sources/igc_reader.h"
#include "task_script.h"
#include "waypoint_file.h"

namespace panelhost {

namespace fs = std::filesystem;

namespace {

// The most a run's script may hold.
constexpr size_t kMaxScriptBytes = size_t{1} << 20;
// A waypoint file with no point this close to the flight's start is of
// another area.
constexpr int kFarWaypointsKm = 500;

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

// The flight log, read once through the IGC reader's own limits (its
// warnings on `err`), from a file or from a pipe (`run /dev/stdin`).
IgcFlight read_flight_log(const std::string &path, std::ostream &err)
{
    std::error_code ec;
    const auto kind = fs::status(path, ec).type();
    try {
        if (kind == fs::file_type::regular)
            return read_igc(existing_file(path, "flight log").string(), err, [] { return stop_signal() != 0; });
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
        return parse_igc(bytes, path, err);
    } catch (const IgcError &e) {
        throw RunError(e.what());
    }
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

struct RunPlan {
    fs::path waypoints, out_dir;
    IgcFlight log; // the flight, read once
    std::string script_text, script_name;
    double length_s = 0;
    std::unique_ptr<OutputFolder> out; // held for the run
    std::string routica;               // the navigator's waypoint file, converted
    std::optional<IgcDate> date;
};

RunPlan plan_run(const RunOptions &o, const HostFolders &folders, std::ostream &err)
{
    RunPlan plan;
    const fs::path demo = fs::path(folders.data) / "demo";
    const bool is_demo = o.flight.empty();
    plan.waypoints = existing_file(o.waypoints.empty() ? (demo / "ROUTICA.dat").string() : o.waypoints,
                                   "waypoint file");
    if (!o.task.empty() && !o.script.empty())
        throw RunError("--task flies the task with presses of its own; give --task or --script, not both");
    plan.log = read_flight_log(is_demo ? (demo / "demo.igc").string() : o.flight, err);
    std::vector<std::string> task_names;
    try {
        plan.routica = load_waypoint_file(plan.waypoints, o.home, err, &task_names);
    } catch (const WaypointFileError &e) {
        throw RunError(e.what());
    }
    plan.length_s = plan.log.fixes.back().time_s - plan.log.fixes.front().time_s;
    plan.date = plan.log.date;
    const RouticaFile points = read_routica_records(plan.routica);
    // Points of another country read "999.9" all flight long: say so now.
    const IgcFix &first = plan.log.fixes.front();
    if (const double nearest = nearest_point_km(points, first.latitude_deg, first.longitude_deg);
        nearest > kFarWaypointsKm) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f km", nearest);
        err << "panelhost run: warning: " << plan.waypoints.string() << ": no waypoint within "
            << kFarWaypointsKm << " km of the flight's first fix (the nearest is " << text
            << " away); is it the waypoint file of this flight's area?\n";
    }
    if (!o.task.empty()) {
        try {
            const char letter = task_letter(o.task, points, task_names, plan.waypoints.string());
            plan.script_text = task_script(points, letter, plan.log, plan.length_s);
            plan.script_name = "<task " + std::string(1, letter) + ">";
        } catch (const TaskChoiceError &e) {
            throw RunError(e.what());
        }
    } else if (!o.script.empty() || is_demo) {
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
        plan.out = prepare_run_folder(o.out_dir, "panel-run", o.force, plan.routica);
    } catch (const RunFolderError &e) {
        throw RunError(e.what());
    }
    plan.out_dir = plan.out->path();
    return plan;
}

} // namespace

CLI::App *add_run_subcommand(CLI::App &app, RunOptions &o)
{
    CLI::App *run = app.add_subcommand("run", "Fly a flight log through the whole panel (the demo flight when "
                                              "none is named) and keep pictures, a CSV and the status files");
    run->add_option("FLIGHT", o.flight, "IGC flight log (default: the bundled demo flight)");
    run->add_option("--waypoints", o.waypoints, "Waypoint file for the navigator: ROUTICA.dat or SeeYou CUP, "
                                                "whose tasks become tasks A to J (default: the demo's)");
    run->add_option("--home", o.home, "The home point of the waypoint file, by name or code (default: a CUP "
                                      "file's first airfield, a ROUTICA.dat's own)");
    run->add_option("--script", o.script, "Script of button presses and flying (default: the demo's, or "
                                          "switch the navigator on and fly the whole flight)");
    run->add_option("--task", o.task, "Fly this task of the waypoint file: its letter A to J, or a CUP task's "
                                      "name; selected, declared and started on the ground, moved on past each "
                                      "turn point");
    run->add_option("--out", o.out_dir, "Output folder (default: a new ./panel-run-YYYYMMDD-HHMMSS)");
    run->add_flag("--force", o.force, "Replace the run an --out folder already holds");
    run->add_flag("--window", o.window, "Fly it live in a window");
    run->add_option("--speed", o.speed, "In the window or served: flight seconds per second, 0.25 to 256 "
                                        "(default 20; 1 with --nmea-out alone)")
        ->check(finite_number())
        ->check(CLI::Validator(
            [](std::string &text) -> std::string {
                const double speed = std::strtod(text.c_str(), nullptr);
                if (speed >= Pacer::kMinSpeed && speed <= Pacer::kMaxSpeed)
                    return {};
                return "'" + text + "' is not a speed the replay plays: 0.25 (a quarter of real time) to 256";
            },
            "SPEED"));
    add_serve_option(*run, o.serve);
    add_nmea_out_option(*run, o.nmea_out);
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
    // A run that ends before its first frame leaves nothing in the way of
    // its retry. Made before the host, so that it acts after the host and
    // the recorder have closed their files.
    bool flown = false;
    struct DiscardUnlessFlown {
        OutputFolder &folder;
        const bool &flown;
        ~DiscardUnlessFlown()
        {
            if (!flown)
                folder.discard();
        }
    } discard_unless_flown{*plan.out, flown};
    const auto started = std::chrono::steady_clock::now();
    // Every line the run prints while it flies clears the progress line first.
    ProgressLine progress(stderr, isatty(STDERR_FILENO) != 0, plan.length_s);
    ProgressClearingStream flying_out(out, progress), flying_err(err, progress);
    const fs::path started_in = fs::current_path();
    WorkingDirectory work(plan.out_dir);
    Host host(folders.modules);
    FrameLoop loop(host);
    ScriptRunner runner(loop, flying_out);
    runner.set_file_folder(started_in);
    // The CSV's UTC, ground speed and track: from each state the flight applies.
    FlightMoment moment;
    FlightOptions recorded = flight_options;
    recorded.mapper.on_applied = [&moment, &plan](const AircraftState &s, const DerivedValues &, double) {
        moment = flight_moment(s, log_utc_text(plan.date, s.sim_time_s));
    };
    std::unique_ptr<NmeaOutputs> nmea;
    try {
        nmea = std::make_unique<NmeaOutputs>(options.nmea_out);
    } catch (const NmeaOutError &e) {
        err << "panelhost run: " << e.what() << '\n';
        return 2;
    }
    nmea->listen_to(recorded.mapper);
    const auto player = add_flight_commands(runner, recorded, flying_err);
    nmea->attach(loop, replay_utc_clock(player));
    add_nmea_out_commands(runner, *nmea);
    LiveSession live_session(runner, live, flying_err, options.window, flight_options.mapper);
    // The whole panel (the glider layout), then the flight.
    std::istringstream panel_line("panel " + default_layout_path() + "\n");
    if (runner.run(panel_line, "<panel>", flying_err) != 0)
        return 2;
    player->load(std::move(plan.log));

    std::unique_ptr<FlightRecorder> recorder;
    try {
        recorder = std::make_unique<FlightRecorder>(host, plan.out_dir, &moment);
    } catch (const std::runtime_error &e) {
        err << "panelhost run: " << e.what() << '\n';
        return 2;
    }
    // A seek takes the CSV and the pictures with it.
    player->add_replay_part([&recorder] { return recorder->save_state(); });
    double flight_time_s = 0;
    loop.add_presenter(
        [&](const FrameInfo &frame) {
            if (frame.still)
                return;
            flown = true;
            flight_time_s = player->flight_time_s();
            recorder->after_frame(flight_time_s, flight_time_s >= player->duration_s());
            progress.update(flight_time_s);
        },
        false);
    // In the window each frame is due when its flight time, at --speed, has
    // come; faster than the display refreshes, only the frames a refresh
    // apart are shown.
    std::unique_ptr<LoopWindow> window;
    if (options.window) {
        WindowOptions shown;
        shown.title = "panelhost run";
        shown.picture_folder = plan.out_dir.string();
        try {
            window = std::make_unique<LoopWindow>(loop, shown);
        } catch (const WindowError &e) {
            err << "panelhost run: " << e.what() << '\n';
            return 2;
        }
        loop.pacer().set_speed(options.speed);
    }
    std::optional<ServedPanel> served;
    if (!options.serve.address.empty()) {
        try {
            served.emplace(host, options.serve, out);
        } catch (const ServeError &e) {
            err << "panelhost run: " << e.what() << '\n';
            return 2;
        }
        // The window repeats a held button where there is one; served
        // alone, the flight goes at --speed all the same.
        loop.add_presenter([&served, shown = window != nullptr](const FrameInfo &) { served->after_frame(!shown); });
        if (!window) {
            loop.set_paced(true);
            loop.pacer().set_speed(options.speed);
        }
    }
    // A glide computer follows the flight as it would a real one: paced,
    // as a served run is.
    if (!window && !nmea->empty()) {
        loop.set_paced(true);
        loop.pacer().set_speed(options.speed);
    }
    std::unique_ptr<ReplayControls> controls;
    if (window)
        controls = std::make_unique<ReplayControls>(loop, *player, *player->flight(), window->window(),
                                                    [&recorder] { return recorder->moment_times(); }, flying_out);
    std::istringstream script(plan.script_text);
    // A stop signal (Ctrl-C) ends the flight where it stands, and the run
    // keeps what it has flown: the script's "stopped by" is not the news.
    std::ostringstream script_err;
    const int status = runner.run_lines(script, plan.script_name, script_err);
    const bool stopped = status > 128 && stop_signal() != 0;
    if (!stopped)
        flying_err << script_err.str();
    // The window stays at the last fix, the controls working, until the
    // pilot quits.
    if (controls && status == 0)
        controls->hold_at_end();
    controls.reset();
    window.reset();
    progress.finish();
    nmea->print_counts(flying_err);
    if (status != 0 && !stopped)
        return status;

    std::string error;
    if (!recorder->finish(flight_time_s, error)) {
        err << "panelhost run: " << error << '\n';
        return 2;
    }
    const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string dir = plan.out_dir.string();
    if (stopped) {
        const long at = std::lround(std::max(0.0, flight_time_s));
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", at / 3600, at / 60 % 60, at % 60);
        out << "panelhost run: stopped at " << text << " of flight time\n";
    }
    out << "panelhost run: flew " << clock_text(flight_time_s) << " of flight in " << clock_text(wall_s) << '\n'
        << "  pictures:      " << dir << "/pictures/ (" << recorder->pictures() << ")\n"
        << "  contact sheet: " << recorder->sheet_path().string() << '\n'
        << "  CSV:           " << recorder->csv_path().string() << " (" << recorder->rows() << " rows)\n"
        << "  status files:  " << dir << "/ROUTICA.MAX, " << dir << "/ROUTICA.TGT\n";
    return stopped ? status : 0;
}

} // namespace panelhost
