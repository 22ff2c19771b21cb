#include "live_commands.h"

#include <cmath>
#include <new>
#include <ostream>
#include <string>
#include <system_error>

#include "live_links.h"
#include "script_runner.h"

namespace panelhost {

namespace {

// The longest wait a script may ask for: a day.
constexpr double kMaxWaitS = 86400;
// Far more feeds than one panel has a use for; each costs a thread.
constexpr int kMaxLinks = 16;

} // namespace

void add_live_commands(ScriptRunner &runner, LiveLinks &links)
{
    runner.add_command("listen", [&links, listening = 0](const ScriptRunner::Words &w) mutable {
        expect_count(w, 2, 2, "listen fgfs [HOST:]PORT | listen nmea ADDRESS");
        if (listening == kMaxLinks)
            throw ScriptError("at most " + std::to_string(kMaxLinks) + " live links at a time");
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
            ++listening;
        } catch (const FeedError &e) {
            throw ScriptError(e.what());
        } catch (const std::system_error &e) {
            // No thread or socket left for another reader (a memory limit).
            throw ScriptError("cannot start a reader for " + w[1] + ": " + e.code().message());
        } catch (const std::bad_alloc &) {
            throw ScriptError("cannot start a reader for " + w[1] + ": out of memory");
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
