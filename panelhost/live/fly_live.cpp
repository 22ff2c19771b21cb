#include "fly_live.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "live_links.h"
#include "panel_commands.h"
#include "script_runner.h"

namespace panelhost {

namespace {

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
    const auto start = std::chrono::steady_clock::now();
    auto next_picture = start;
    for (;;) {
        const double flown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if ((options.seconds > 0 && flown >= options.seconds) || (options.keep_going && !options.keep_going()))
            break;
        // A stop signal ends the flight as asked.
        if (!links.wait(kStretchS))
            break;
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
