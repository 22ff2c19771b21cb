// live_links.h - flying the panel live: the feeds the user listens to, each
// a reader thread and a live source, applied to the host variables at every
// frame through the one state mapper; frames in real time; and the watch on
// feeds that fall silent.
#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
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
};

class LiveLinks {
public:
    // Registers the links' frame input with `loop`; stall reports go to `log`.
    LiveLinks(FrameLoop &loop, std::ostream &log, LiveSettings settings = {});
    ~LiveLinks();

    // Starts receiving (throws FeedError). The source stays valid as long as
    // the links.
    LiveSource &listen(LiveProtocol protocol, const FeedAddress &address);
    // Runs frames in real time at the frame rate for `seconds`, the panel
    // clock following the real clock from where it stands; false when the
    // frame loop stopped meanwhile.
    bool wait(double seconds);
    // Empty while every feed is fresh, otherwise what is wrong
    // ("no data from udp:127.0.0.1:5500 for 4 s"), for a window's title.
    std::string status() const;
    // One line per feed: "feed NAME accepted N rejected N ignored N".
    void print_counts(std::ostream &out) const;
    // The UDP port a link receives on (the free one picked for port 0).
    int bound_port(size_t link) const;

private:
    struct Link;
    void apply(uint64_t clock_ms);
    void watch(Link &link, std::chrono::steady_clock::time_point now);

    FrameLoop &loop_;
    std::ostream &log_;
    LiveSettings settings_;
    std::vector<std::unique_ptr<Link>> links_;
};

} // namespace panelhost
