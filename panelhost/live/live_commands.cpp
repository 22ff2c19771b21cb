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
        expect_count(w, 1, 3,
                     "listen fgfs [HOST:]PORT | nmea ADDRESS | xplane [HOST[:PORT]] | condor ADDRESS [VERSION] | "
                     "condor-udp [HOST:]PORT | gpsd [HOST:PORT]");
        const std::string value = w.size() > 1 ? w[1] : "";
        const auto needs_value = [&w] {
            if (w.size() < 2)
                throw ScriptError("listen " + w[0] + " needs an address");
        };
        if (listening == kMaxLinks)
            throw ScriptError("at most " + std::to_string(kMaxLinks) + " live links at a time");
        std::string error;
        std::optional<FeedAddress> address;
        LiveProtocol protocol = LiveProtocol::kFgfs;
        int condor_version = 2;
        if (w[0] == "fgfs") {
            needs_value();
            address = parse_fgfs_address(value, error);
        } else if (w[0] == "nmea") {
            needs_value();
            protocol = LiveProtocol::kNmea;
            address = parse_nmea_address(value, error);
        } else if (w[0] == "xplane") {
            protocol = LiveProtocol::kXplane;
            address = parse_xplane_address(value, error);
        } else if (w[0] == "condor") {
            needs_value();
            protocol = LiveProtocol::kCondor;
            address = parse_nmea_address(value, error);
            if (w.size() > 2) {
                if (w[2] != "1" && w[2] != "2" && w[2] != "3")
                    throw ScriptError("Condor version '" + w[2] + "' is not 1, 2 or 3");
                condor_version = w[2][0] - '0';
            }
        } else if (w[0] == "condor-udp") {
            needs_value();
            protocol = LiveProtocol::kCondorUdp;
            address = parse_fgfs_address(value, error);
        } else if (w[0] == "gpsd") {
            protocol = LiveProtocol::kGpsd;
            address = parse_gpsd_address(value, error);
        } else {
            throw ScriptError("unknown feed '" + w[0] + "' (fgfs, nmea, xplane, condor, condor-udp or gpsd)");
        }
        if (w.size() > 2 && protocol != LiveProtocol::kCondor)
            throw ScriptError("listen " + w[0] + " takes one address");
        if (!address)
            throw ScriptError(error);
        try {
            links.listen(protocol, *address, condor_version);
            ++listening;
        } catch (const FeedError &e) {
            throw ScriptError(e.what());
        } catch (const std::system_error &e) {
            // No thread or socket left for another reader (a memory limit).
            throw ScriptError("cannot start a reader for " + w[0] + " " + value + ": " + e.code().message());
        } catch (const std::bad_alloc &) {
            throw ScriptError("cannot start a reader for " + w[0] + " " + value + ": out of memory");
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
