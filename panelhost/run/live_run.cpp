#include "working_directory.h"
#include "live_run.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <ostream>
#include <sstream>

#include "fly_live.h"
#include "live_recorder.h"
#include "no_data_flag.h"
#include "panel_layout.h"
#include "run_folder.h"
#include "run_window.h"
#include "script_runner.h"
#include "waypoint_file.h"

namespace panelhost {

namespace fs = std::filesystem;

int run_live_panel(const LiveRunSetup &setup, const LiveOptions &live, std::ostream &out, std::ostream &err)
{
    std::unique_ptr<OutputFolder> folder;
    try {
        // The waypoint file read and checked before the folder is made.
        const std::string routica = load_waypoint_file(setup.waypoints, setup.home, err);
        folder = prepare_run_folder(setup.out_dir, "panel-live", setup.force, routica);
    } catch (const WaypointFileError &e) {
        err << "panelhost run: " << e.what() << '\n';
        return 2;
    } catch (const RunFolderError &e) {
        err << "panelhost run: " << e.what() << '\n';
        return 2;
    }
    const fs::path dir = folder->path();
    // A session that never started (a port in use, no display) leaves
    // nothing in the way of its retry; made before the host and the
    // recorder, so that it acts after they have closed their files.
    bool started = false;
    struct DiscardUnlessStarted {
        OutputFolder &folder;
        const bool &started;
        ~DiscardUnlessStarted()
        {
            if (!started)
                folder.discard();
        }
    } discard_unless_started{*folder, started};
    WorkingDirectory work(dir);
    Host host(setup.modules);
    FrameLoop loop(host);
    ScriptRunner runner(loop, out);
    // The whole panel, the navigator switched on.
    std::istringstream prelude("panel " + default_layout_path() + "\nframe\nclick routica_nav 108 31\n");
    if (runner.run(prelude, "<live panel>", err) != 0)
        return 2;
    std::unique_ptr<LiveRecorder> recorder;
    try {
        recorder = std::make_unique<LiveRecorder>(host, dir, err);
    } catch (const std::runtime_error &e) {
        err << "panelhost run: " << e.what() << '\n';
        return 2;
    }
    // The session's record: flight.igc and flight.csv, from each state applied.
    MapperSettings mapper = setup.mapper;
    mapper.on_applied = [&recorder](const AircraftState &s, const DerivedValues &d, double t_s) {
        recorder->applied(s, d, t_s);
    };
    // Said when the session ends, however it ends.
    struct RecordReport {
        LiveRecorder &recorder;
        std::ostream &out, &err;
        const bool &started;
        ~RecordReport()
        {
            // Nothing was recorded by a session that never started.
            if (!started)
                return;
            std::string error;
            if (!recorder.finish(error))
                err << "panelhost run: " << error << '\n';
            else
                out << "panelhost run: recorded " << recorder.fixes() << " fixes in " << recorder.igc_path().string()
                    << " and " << recorder.rows() << " rows in " << recorder.csv_path().string() << std::endl;
        }
    } report{*recorder, out, err, started};
    try {
        // The glide computers get the sim's states as the recorder does,
        // stamped with the wall's UTC: a live sim flies now.
        NmeaOutputs nmea(setup.nmea_out);
        nmea.listen_to(mapper);
        nmea.attach(runner.loop());
        add_nmea_out_commands(runner, nmea);
        LiveSession session(runner, live, err, true, mapper);
        flag_stalled_feeds(runner.loop(), session.links());
        std::optional<ServedPanel> served;
        if (!setup.serve.address.empty())
            served.emplace(host, setup.serve, out);
        if (setup.window) {
            WindowOptions window;
            window.title = "panelhost run - live";
            window.picture_folder = dir.string();
            window.status = [&session, &served] { return joined_status(session.links().title_status(), served); };
            // For bench/serve_bench.sh only: PANELHOST_UPLOAD_LOG names a
            // file that gets "ARRIVAL_MS UPLOADED_MS PRESENTED_MS" (wall
            // clock) for the first window frame showing each new packet:
            // its pixels handed to the window's texture, and the window's
            // present done; the floor the browser's latency is measured
            // beside.
            std::shared_ptr<std::ofstream> upload_log;
            if (const char *path = std::getenv("PANELHOST_UPLOAD_LOG"); path != nullptr && *path != '\0') {
                upload_log = std::make_shared<std::ofstream>(path);
                window.presented = [upload_log, &session, logged = 0.0](std::chrono::steady_clock::time_point uploaded) mutable {
                    const double arrival = session.links().shown_arrival_ms();
                    if (arrival == logged)
                        return;
                    logged = arrival;
                    char line[96];
                    std::snprintf(line, sizeof line, "%.3f %.3f %.3f\n", arrival, wall_clock_ms(uploaded),
                                  wall_clock_ms());
                    *upload_log << line << std::flush;
                };
            }
            if (served)
                runner.loop().add_presenter([&served, &session](const FrameInfo &frame) {
                    served->after_frame(false, session.links().shown_arrival_ms(),
                                        wall_clock_ms(frame.started));
                });
            // The window opens in run_window: a first frame shown starts the session.
            runner.loop().add_presenter([&started](const FrameInfo &) { started = true; }, false);
            const int status = run_window(runner, window);
            session.links().print_counts(err);
            return status;
        }
        FlyLiveOptions fly;
        fly.picture = (dir / "live.png").string();
        if (served)
            runner.loop().add_presenter([&served, &session](const FrameInfo &frame) {
                served->after_frame(true, session.links().shown_arrival_ms(),
                                    wall_clock_ms(frame.started));
            });
        started = true;
        out << "panelhost run: flying live; the panel is kept in " << fly.picture << " (Ctrl-C ends)" << std::endl;
        return fly_live(runner, session.links(), fly, err);
    } catch (const FeedError &e) {
        err << "panelhost run: " << e.what() << '\n';
        return 2;
    } catch (const ServeError &e) {
        err << "panelhost run: " << e.what() << '\n';
        return 2;
    } catch (const NmeaOutError &e) {
        err << "panelhost run: " << e.what() << '\n';
        return 2;
    }
}

} // namespace panelhost
