#include "live_commands.h"

#include <cmath>
#include <ostream>

#include "live_links.h"
#include "script_runner.h"

namespace panelhost {

namespace {

// The longest wait a script may ask for: a day.
constexpr double kMaxWaitS = 86400;

} // namespace

void add_live_commands(ScriptRunner &runner, LiveLinks &links)
{
    runner.add_command("listen", [&links](const ScriptRunner::Words &w) {
        expect_count(w, 2, 2, "listen fgfs [HOST:]PORT | listen nmea ADDRESS");
        std::string error;
        std::optional<FeedAddress> address;
        LiveProtocol protocol = LiveProtocol::kFgfs;
        if (w[0] == "fgfs") {
            address = parse_fgfs_address(w[1], error);
        } else if (w[0] == "nmea") {
            protocol = LiveProtocol::kNmea;
            address = parse_nmea_address(w[1], error);
        } else {
            throw ScriptError("unknown feed '" + w[0] + "' (fgfs or nmea)");
        }
        if (!address)
            throw ScriptError(error);
        try {
            links.listen(protocol, *address);
        } catch (const FeedError &e) {
            throw ScriptError(e.what());
        }
    });
    runner.add_command("wait", [&links](const ScriptRunner::Words &w) {
        expect_count(w, 1, 1, "wait SECONDS");
        const double seconds = parse_value(w[0]);
        if (!(seconds >= 0 && seconds <= kMaxWaitS))
            throw ScriptError("wait '" + w[0] + "' is not a number of seconds from 0 to 86400");
        links.wait(seconds); // a stopped loop ends the script after this command
    });
    runner.add_command("feeds", [&runner, &links](const ScriptRunner::Words &w) {
        expect_count(w, 0, 0, "feeds");
        links.print_counts(runner.out());
    });
}

} // namespace panelhost
