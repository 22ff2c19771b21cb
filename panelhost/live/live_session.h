// live_session.h - what the live options add to a panel host command: the
// live links and their script commands, feeds named on the command line
// (--fgfs, --nmea, --xplane, --condor, --condor-udp, --gpsd) and the audio
// variometer (--audio-vario).
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "audio_vario.h"
#include "live_links.h"

namespace CLI {
class App;
}

namespace panelhost {

class ScriptRunner;

struct LiveOptions {
    std::string fgfs;                 // --fgfs [HOST:]PORT
    std::string fgfs_in;              // --fgfs-in [HOST:]PORT, FlightGear's generic input
    std::string nmea;                 // --nmea ADDRESS
    std::optional<std::string> xplane; // --xplane [HOST[:PORT]] ("" finds it by its beacon)
    std::string condor;               // --condor ADDRESS (as --nmea)
    int condor_version = 2;           // --condor-version 1|2|3
    std::string condor_udp;           // --condor-udp [HOST:]PORT
    std::optional<std::string> gpsd;  // --gpsd [HOST:PORT] ("" for localhost:2947)
    std::optional<bool> audio_vario;  // --audio-vario / --no-audio-vario
    AudioVarioSettings vario;         // --vario-volume, --vario-sink
    double stall_after_s = 3;         // --stall

    // Whether any feed is named.
    bool has_feeds() const
    {
        return !fgfs.empty() || !nmea.empty() || xplane || !condor.empty() || !condor_udp.empty() || gpsd;
    }
};

// Adds the options to a command. `with_feeds`: also the feeds.
void add_live_options(CLI::App &command, LiveOptions &options, bool with_feeds);

// Wires the options into a runner for the length of a command.
class LiveSession {
public:
    // `audio_by_default`: the vario sounds unless --no-audio-vario (live
    // flying and the window), or only with --audio-vario (scripts). Throws
    // FeedError when a feed named on the command line cannot start.
    // `mapper`: the fixed wind and units of the command line.
    LiveSession(ScriptRunner &runner, const LiveOptions &options, std::ostream &log, bool audio_by_default,
                const MapperSettings &mapper = {}, double frames_per_second = 60);
    ~LiveSession();

    LiveLinks &links() { return links_; }
    bool has_feeds() const { return has_feeds_; }

private:
    LiveLinks links_;
    std::unique_ptr<AudioVario> vario_;
    bool has_feeds_ = false;
};

} // namespace panelhost
