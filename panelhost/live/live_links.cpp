#include "live_links.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <thread>

#include "condor_udp.h"
#include "fgfs_input.h"
#include "gpsd_json.h"
#include "sim_switch.h"
#include "xplane_link.h"

#include "drive/frame_loop.h"

namespace panelhost {

struct LiveLinks::Link {
    Link(FrameLoop &frame_loop, LiveProtocol protocol, const LiveSettings &settings, int condor_version)
        : loop(frame_loop), source(protocol, condor_version), input(settings.mapper)
    {
        input.use(&source);
        if (protocol == LiveProtocol::kFgfs && settings.fgfs_input) {
            fgfs_input = std::make_unique<FgfsInput>(*settings.fgfs_input);
            sim_switch = std::make_unique<SimSwitch>([this](bool on) { return fgfs_input->send_switch(on); });
        }
    }

    // Receives `protocol` into the source, naming the sim and the address.
    void add_input(LiveProtocol protocol, const FeedAddress &address)
    {
        const std::string where =
            protocol == LiveProtocol::kXplane && address.host.empty() ? "X-Plane's beacon" : address.text();
        addresses = addresses.empty() ? where : addresses + " + " + where;
        if (sim.empty())
            sim = protocol == LiveProtocol::kCondorUdp ? "condor" : protocol_name(protocol);
        name = sim + " " + addresses;
        if (protocol == LiveProtocol::kXplane) {
            xplane = std::make_unique<XplaneLink>(address, [this](const uint8_t *data, size_t size) {
                source.take(LiveProtocol::kXplane, std::string_view(reinterpret_cast<const char *>(data), size));
                loop.wake();
            });
            sim_switch = std::make_unique<SimSwitch>([this](bool on) {
                return xplane->set_dataref(xplane::dataref_info(xplane::kPanelSwitch).path, on ? 1.0f : 0.0f);
            });
            return;
        }
        FeedReaderOptions options;
        if (protocol == LiveProtocol::kGpsd) {
            options.greeting = std::string(kGpsdWatch);
            options.max_line = kMaxGpsdLine;
        } else if (protocol == LiveProtocol::kCondorUdp) {
            options.whole_datagrams = true;
            options.max_line = kMaxCondorDatagram;
        }
        options.on_oversize = [this, limit = options.max_line, datagrams = options.whole_datagrams] {
            source.reject((datagrams ? "datagram longer than " : "line longer than ") + std::to_string(limit) +
                          " bytes");
        };
        readers.push_back(std::make_unique<FeedReader>(
            address,
            [this, protocol](std::string_view line) {
                source.take(protocol, line);
                // The frame showing it runs now, not on the next tick.
                loop.wake();
            },
            options));
    }

    // The UDP port of its first input that has one.
    int bound_port() const
    {
        if (xplane)
            return xplane->bound_port();
        for (const auto &reader : readers)
            if (reader->bound_port() != 0)
                return reader->bound_port();
        return 0;
    }

    FrameLoop &loop;
    std::string sim;       // "xplane", "condor", ...
    std::string addresses; // where its inputs come from
    std::string name;      // both
    LiveSource source;
    FlightInput input;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool stalled = false;
    double silent_s = 0;
    // The sim's switch behind the lamp, where the panel can set it.
    std::unique_ptr<FgfsInput> fgfs_input;
    std::unique_ptr<SimSwitch> sim_switch;
    // Last: they stop before the source goes.
    std::unique_ptr<XplaneLink> xplane;
    std::vector<std::unique_ptr<FeedReader>> readers;
};

LiveLinks::LiveLinks(FrameLoop &loop, std::ostream &log, LiveSettings settings)
    : loop_(loop), log_(log), settings_(settings)
{
    loop_.add_frame_input([this](uint64_t clock_ms) { apply(clock_ms); });
}

LiveLinks::~LiveLinks() = default;

LiveSource &LiveLinks::listen(LiveProtocol protocol, const FeedAddress &address, int condor_version)
{
    const bool condor = protocol == LiveProtocol::kCondor || protocol == LiveProtocol::kCondorUdp;
    for (auto &link : links_) {
        const LiveProtocol sim = link->source.protocol();
        if (condor && (sim == LiveProtocol::kCondor || sim == LiveProtocol::kCondorUdp)) {
            if (protocol == LiveProtocol::kCondor)
                link->source.set_condor_version(condor_version);
            link->add_input(protocol, address);
            return link->source;
        }
    }
    auto link = std::make_unique<Link>(loop_, protocol, settings_, condor_version);
    link->add_input(protocol, address);
    links_.push_back(std::move(link));
    return links_.back()->source;
}

int LiveLinks::bound_port(size_t link) const
{
    return links_.at(link)->bound_port();
}

// Each frame applies the state a feed delivered since the last frame, timed
// by the panel clock; a feed with nothing new leaves its variables as they are.
void LiveLinks::apply(uint64_t clock_ms)
{
    const auto now = std::chrono::steady_clock::now();
    // Taken before the state: everything that came by then is applied.
    if (const auto newest = newest_arrival(); newest != shown_arrival_) {
        shown_arrival_ = newest;
        const auto wall = std::chrono::system_clock::now();
        shown_arrival_ms_ =
            std::chrono::duration<double, std::milli>(wall.time_since_epoch()).count() -
            std::chrono::duration<double, std::milli>(now - newest).count();
    }
    HostVariables &vars = loop_.host().variables();
    // A click since the last frame, before a state from the sim covers it.
    const double lamp = vars.get(kVarLamp);
    const bool clicked = last_lamp_ && lamp != *last_lamp_;
    for (auto &link : links_) {
        if (clicked && link->sim_switch)
            link->sim_switch->choose(lamp != 0, now);
        link->input.apply(static_cast<double>(clock_ms) / 1000.0, vars);
        if (link->sim_switch) {
            const auto state = link->source.state_now(now);
            std::optional<bool> echoed;
            if (state && known(state->panel_switch))
                echoed = state->panel_switch != 0;
            // While the sim has not caught up, the panel shows the pilot's choice.
            if (const auto shown = link->sim_switch->update(echoed, now))
                vars.set(kVarLamp, *shown ? 1.0 : 0.0);
        }
        watch(*link, now);
    }
    last_lamp_ = vars.get(kVarLamp);
}

unsigned long LiveLinks::switch_sends() const
{
    unsigned long sends = 0;
    for (const auto &link : links_)
        if (link->sim_switch)
            sends += link->sim_switch->sends();
    return sends;
}

bool LiveLinks::switch_pending() const
{
    for (const auto &link : links_)
        if (link->sim_switch && link->sim_switch->pending())
            return true;
    return false;
}

void LiveLinks::watch(Link &link, std::chrono::steady_clock::time_point now)
{
    const auto since = link.source.seconds_since_data(now);
    link.silent_s = since ? *since : std::chrono::duration<double>(now - link.started).count();
    const bool stalled = link.silent_s >= settings_.stall_after_s;
    if (stalled && !link.stalled)
        log_ << "panelhost: no data from " << link.addresses << " (" << link.sim << ") for " << std::lround(link.silent_s)
             << " s; keeping the last values" << std::endl;
    else if (!stalled && link.stalled)
        log_ << "panelhost: data from " << link.addresses << " (" << link.sim << ") again" << std::endl;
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
        status += "no data from " + link->addresses + " (" + link->sim + ") for " +
                  std::to_string(std::lround(link->silent_s)) + " s";
    }
    return status;
}

std::string LiveLinks::title_status() const
{
    const auto now = std::chrono::steady_clock::now();
    const std::string stalls = status();
    if (!stalls.empty())
        return stalls;
    if (now - title_made_ < std::chrono::seconds(1))
        return title_;
    title_made_ = now;
    title_.clear();
    for (const auto &link : links_) {
        const LiveCounts c = link->source.counts();
        const auto since = link->source.seconds_since_data(now);
        if (!title_.empty())
            title_ += "; ";
        title_ += link->name + ": " + std::to_string(c.accepted) + " ok, " + std::to_string(c.rejected) + " bad, " +
                  (since ? std::to_string(std::lround(*since)) + " s" : "waiting");
    }
    return title_;
}

void LiveLinks::print_counts(std::ostream &out) const
{
    const auto now = std::chrono::steady_clock::now();
    for (const auto &link : links_) {
        const LiveCounts c = link->source.counts();
        out << "feed " << link->name << " accepted " << c.accepted << " rejected " << c.rejected << " ignored "
            << c.ignored;
        if (const auto since = link->source.seconds_since_data(now)) {
            char age[32];
            std::snprintf(age, sizeof age, "%.1f", *since);
            out << " last " << age << " s ago";
        } else {
            out << " no data yet";
        }
        if (link->xplane)
            out << " (" << link->xplane->peer() << ")";
        if (const std::string vario = link->source.vario_source(); !vario.empty())
            out << "; vario from " << vario;
        out << '\n';
    }
}

std::chrono::steady_clock::time_point LiveLinks::newest_arrival() const
{
    std::chrono::steady_clock::time_point newest{};
    for (const auto &link : links_)
        newest = std::max(newest, link->source.last_arrival());
    return newest;
}

bool LiveLinks::wait(double seconds)
{
    return loop_.run_real_time(seconds, settings_.frames_per_second);
}

} // namespace panelhost
