// live_links.h - flying the panel live: the feeds the user listens to, each
// a reader thread and a live source, applied to the host variables at every
// frame through the one state mapper; frames in real time; and the watch on
// feeds that fall silent.
#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "feed_reader.h"
#include "live_source.h"
#include "sources/flight_input.h"

namespace panelhost {

class FrameLoop;

struct LiveSettings {
    double frames_per_second = 60;
    // A feed with no good data for this long is reported as stalled.
    double stall_after_s = 3;
    MapperSettings mapper;
    // FlightGear's generic input port (--fgfs-in): where a FlightGear
    // feed sends the switch the flashlight sets; none: the click stays on
    // the panel.
    std::optional<FeedAddress> fgfs_input;
};

class LiveLinks {
public:
    // Registers the links' frame input with `loop`; stall reports go to `log`.
    LiveLinks(FrameLoop &loop, std::ostream &log, LiveSettings settings = {});
    ~LiveLinks();

    // Starts receiving (throws FeedError). The source stays valid as long as
    // the links. Condor's NMEA and UDP inputs go to one source, whichever
    // comes first; `condor_version` is the dialect of its NMEA (1 to 3).
    LiveSource &listen(LiveProtocol protocol, const FeedAddress &address, int condor_version = 2);
    // Runs frames in real time at the frame rate for `seconds`, the panel
    // clock following the real clock from where it stands; false when the
    // frame loop stopped meanwhile.
    bool wait(double seconds);
    // Empty while every feed is fresh, otherwise what is wrong
    // ("no data from udp:127.0.0.1:5500 (fgfs) for 4 s"), for a window's title.
    std::string status() const;
    // For a window's title: what status() says while a feed is stalled,
    // otherwise each source in short ("xplane 127.0.0.1:49000: 1200 ok,
    // 0 bad, 0 s"), renewed once a second so the title does not flicker.
    std::string title_status() const;
    // One line per feed: "feed NAME accepted N rejected N ignored N last
    // AGE s ago" ("no data yet" before the first).
    void print_counts(std::ostream &out) const;
    // When the newest data of any feed arrived (the epoch for none yet):
    // what a frame applying it shows.
    std::chrono::steady_clock::time_point newest_arrival() const;
    // The newest arrival as of the last frame's input, what that frame
    // shows for certain (data coming while it was drawn waits for the
    // next), in wall-clock ms since the epoch (0 for none yet): the same
    // number in every frame that shows it, so a page can tell new input.
    double shown_arrival_ms() const { return shown_arrival_ms_; }
    // Switch states sent to the sims (first sends and resends) by all links.
    unsigned long switch_sends() const;
    // True while a link waits for its sim to echo the pilot's switch.
    bool switch_pending() const;
    // The UDP port a link receives on (the free one picked for port 0; the
    // first of a link with several inputs that has one).
    int bound_port(size_t link) const;

private:
    struct Link;
    void apply(uint64_t clock_ms);
    void watch(Link &link, std::chrono::steady_clock::time_point now);

    FrameLoop &loop_;
    std::ostream &log_;
    LiveSettings settings_;
    std::vector<std::unique_ptr<Link>> links_;
    // The lamp (364) as the last frame left it: a change since is the
    // pilot's, for the sims whose switch it sets.
    std::optional<double> last_lamp_;
    std::chrono::steady_clock::time_point shown_arrival_{};
    double shown_arrival_ms_ = 0;
    mutable std::string title_;
    mutable std::chrono::steady_clock::time_point title_made_{};
};

} // namespace panelhost
