#include "live_links.h"

#include <cmath>
#include <ostream>
#include <thread>

#include "script_runner.h"

namespace panelhost {

struct LiveLinks::Link {
    Link(LiveProtocol protocol, const FeedAddress &address, const MapperSettings &mapper_settings)
        : name(address.text()), source(protocol), mapper(mapper_settings),
          reader(address, [this](std::string_view line) { source.take_line(line); })
    {
    }

    std::string name;
    LiveSource source;
    StateMapper mapper;
    uint64_t applied = 0; // the source's sequence when last applied
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool stalled = false;
    double silent_s = 0;
    FeedReader reader; // last: stops before the source goes
};

LiveLinks::LiveLinks(ScriptRunner &runner, std::ostream &log, LiveSettings settings)
    : runner_(runner), log_(log), settings_(settings)
{
    runner_.add_frame_input([this](uint64_t clock_ms) { apply(clock_ms); });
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
        const uint64_t sequence = link->source.sequence();
        if (sequence != link->applied) {
            if (const auto state = link->source.state_at(0))
                link->mapper.apply(*state, static_cast<double>(clock_ms) / 1000.0, runner_.host().variables());
            link->applied = sequence;
        }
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

std::chrono::steady_clock::time_point LiveLinks::newest_arrival() const
{
    std::chrono::steady_clock::time_point newest{};
    for (const auto &link : links_)
        newest = std::max(newest, link->source.last_arrival());
    return newest;
}

void LiveLinks::wait(double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const uint64_t start_clock_ms = runner_.clock_ms();
    const auto period = std::chrono::duration<double>(1.0 / settings_.frames_per_second);
    const auto frames = static_cast<int64_t>(std::llround(seconds * settings_.frames_per_second));
    for (int64_t i = 1; i <= frames; ++i) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(period * i));
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        runner_.set_clock_ms(start_clock_ms + static_cast<uint64_t>(elapsed.count()));
        runner_.frame();
    }
}

} // namespace panelhost
