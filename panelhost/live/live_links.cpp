#include "live_links.h"

#include <cmath>
#include <ostream>

#include "drive/frame_loop.h"

namespace panelhost {

struct LiveLinks::Link {
    Link(LiveProtocol protocol, const FeedAddress &address, const MapperSettings &mapper_settings)
        : name(address.text()), source(protocol), input(mapper_settings),
          reader(address, [this](std::string_view line) { source.take_line(line); })
    {
        input.use(&source);
    }

    std::string name;
    LiveSource source;
    FlightInput input;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool stalled = false;
    double silent_s = 0;
    FeedReader reader; // last: stops before the source goes
};

LiveLinks::LiveLinks(FrameLoop &loop, std::ostream &log, LiveSettings settings)
    : loop_(loop), log_(log), settings_(settings)
{
    loop_.add_frame_input([this](uint64_t clock_ms) { apply(clock_ms); });
}

LiveLinks::~LiveLinks() = default;

LiveSource &LiveLinks::listen(LiveProtocol protocol, const FeedAddress &address)
{
    links_.push_back(std::make_unique<Link>(protocol, address, settings_.mapper));
    return links_.back()->source;
}

int LiveLinks::bound_port(size_t link) const
{
    return links_.at(link)->reader.bound_port();
}

// Each frame applies the state a feed delivered since the last frame, timed
// by the panel clock; a feed with nothing new leaves its variables as they are.
void LiveLinks::apply(uint64_t clock_ms)
{
    const auto now = std::chrono::steady_clock::now();
    for (auto &link : links_) {
        link->input.apply(static_cast<double>(clock_ms) / 1000.0, loop_.host().variables());
        watch(*link, now);
    }
}

void LiveLinks::watch(Link &link, std::chrono::steady_clock::time_point now)
{
    const auto since = link.source.seconds_since_data(now);
    link.silent_s = since ? *since : std::chrono::duration<double>(now - link.started).count();
    const bool stalled = link.silent_s >= settings_.stall_after_s;
    if (stalled && !link.stalled)
        log_ << "panelhost: no data from " << link.name << " for " << std::lround(link.silent_s)
             << " s; keeping the last values" << std::endl;
    else if (!stalled && link.stalled)
        log_ << "panelhost: data from " << link.name << " again" << std::endl;
    link.stalled = stalled;
}

std::string LiveLinks::status() const
{
    std::string status;
    for (const auto &link : links_) {
        if (!link->stalled)
            continue;
        if (!status.empty())
            status += "; ";
        status += "no data from " + link->name + " for " + std::to_string(std::lround(link->silent_s)) + " s";
    }
    return status;
}

void LiveLinks::print_counts(std::ostream &out) const
{
    for (const auto &link : links_) {
        const LiveCounts c = link->source.counts();
        out << "feed " << link->name << " accepted " << c.accepted << " rejected " << c.rejected << " ignored "
            << c.ignored << '\n';
    }
}

bool LiveLinks::wait(double seconds)
{
    return loop_.run_real_time(seconds, settings_.frames_per_second);
}

} // namespace panelhost
