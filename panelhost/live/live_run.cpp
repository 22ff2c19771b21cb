#include "working_directory.h"
#include "live_run.h"

#include <ctime>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "fly_live.h"
#include "panel_layout.h"
#include "run_window.h"
#include "script_runner.h"

namespace panelhost {

namespace fs = std::filesystem;

namespace {

// The navigator's working folder: made, with the waypoint file in it.
bool prepare_folder(const fs::path &dir, const std::string &waypoints, std::ostream &err)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        err << "panelhost run: " << dir.string() << ": cannot make the output folder\n";
        return false;
    }
    fs::copy_file(waypoints, dir / "ROUTICA.dat", fs::copy_options::overwrite_existing, ec);
    if (ec) {
        err << "panelhost run: " << waypoints << ": cannot copy the waypoint file: " << ec.message() << '\n';
        return false;
    }
    return true;
}

} // namespace

int run_live_panel(const LiveRunSetup &setup, const LiveOptions &live, std::ostream &out, std::ostream &err)
{
    const fs::path dir = fs::absolute(setup.out_dir.empty() ? timestamped_folder_name("panel-live") : setup.out_dir);
    if (!prepare_folder(dir, setup.waypoints, err))
        return 2;
    WorkingDirectory work(dir);
    Host host(setup.modules);
    ScriptRunner runner(host, out);
    // The whole panel, the navigator switched on.
    std::istringstream prelude("panel " + default_layout_path() + "\nframe\nclick routica_nav 108 31\n");
    if (runner.run(prelude, "<live panel>", err) != 0)
        return 2;
    try {
        LiveSession session(runner, live, err, true, setup.mapper);
        if (setup.window) {
            WindowOptions window;
            window.title = "panelhost run - live";
            window.picture_folder = dir.string();
            window.status = [&session] { return session.links().title_status(); };
            const int status = run_window(host, runner, window);
            session.links().print_counts(err);
            return status;
        }
        FlyLiveOptions fly;
        fly.picture = (dir / "live.png").string();
        out << "panelhost run: flying live; the panel is kept in " << fly.picture << " (Ctrl-C ends)" << std::endl;
        return fly_live(runner, session.links(), fly, err);
    } catch (const FeedError &e) {
        err << "panelhost run: " << e.what() << '\n';
        return 2;
    }
}

} // namespace panelhost
