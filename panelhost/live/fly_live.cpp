#include "fly_live.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "live_links.h"
#include "panel_commands.h"
#include "script_runner.h"

namespace panelhost {

namespace {

volatile sig_atomic_t stop_requested = 0;

void request_stop(int)
{
    stop_requested = 1;
}

// SIGINT and SIGTERM end the flight cleanly for as long as it lives.
class StopSignals {
public:
    StopSignals()
    {
        stop_requested = 0;
        struct sigaction action {};
        action.sa_handler = request_stop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &old_int_);
        sigaction(SIGTERM, &action, &old_term_);
    }
    ~StopSignals()
    {
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGTERM, &old_term_, nullptr);
    }

private:
    struct sigaction old_int_ {}, old_term_ {};
};

constexpr double kStretchS = 0.1;

// Written beside the picture and renamed over it, so that a viewer never
// reads half a file.
void replace_picture(Host &host, const std::string &path)
{
    const std::string part = path + ".part";
    write_panel_picture(host, part);
    std::filesystem::rename(part, path);
}

} // namespace

int fly_live(ScriptRunner &runner, LiveLinks &links, const FlyLiveOptions &options, std::ostream &err)
{
    StopSignals signals;
    const auto start = std::chrono::steady_clock::now();
    auto next_picture = start;
    for (;;) {
        const double flown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (stop_requested || (options.seconds > 0 && flown >= options.seconds) ||
            (options.keep_going && !options.keep_going()))
            break;
        links.wait(kStretchS);
        if (!options.picture.empty() && std::chrono::steady_clock::now() >= next_picture) {
            try {
                replace_picture(runner.host(), options.picture);
            } catch (const std::exception &e) {
                err << "panelhost: " << e.what() << '\n';
                return 2;
            }
            next_picture += std::chrono::seconds(1);
        }
    }
    links.print_counts(err);
    return 0;
}

} // namespace panelhost
