/*
 * Connects the host's panel to the socket server, once per frame and in both directions. The
 * constructor checks the address and loads the page before it starts the server, then turns on
 * change tracking. Each after_frame sends out the layout and the changed pixels, then turns the
 * queued client messages into presses and releases on the host. All clients share one finger,
 * holding_: while it is set a further "down" is dropped, and the destructor releases it if it is
 * still set.
 */
#include "served_panel.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "panel_host.h"

namespace panelhost {

namespace {

// JSON string contents: gauge names are plain, but nothing a module names
// itself can break the message.
std::string json_text(const std::string &s)
{
    std::string out;
    for (const char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        // Control characters are dropped, not escaped. The cast matters where char is signed:
        // bytes of 0x80 and above would compare as negative and be lost from UTF-8 names.
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out;
}

// IPv4 only, loopback included. An empty result on failure is fine, because the caller then prints
// the listening address itself.
std::vector<std::string> own_addresses()
{
    std::vector<std::string> out;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (const ifaddrs *a = list; a != nullptr; a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN];
        const auto *in = reinterpret_cast<const sockaddr_in *>(a->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr)
            out.push_back(text);
    }
    freeifaddrs(list);
    return out;
}

} // namespace

std::string served_page_path(const std::string &data_dir)
{
    return data_dir + "/serve/panel.html";
}

double wall_clock_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double wall_clock_ms(std::chrono::steady_clock::time_point moment)
{
    if (moment == std::chrono::steady_clock::time_point{})
        return 0;
    // The two clocks have unrelated epochs, so the moment's age is taken on the steady clock and
    // subtracted from the wall clock: 20 ms ago at wall time 5000 gives 4980.
    return wall_clock_ms() - std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - moment).count();
}

ServedPanel::ServedPanel(Host &host, const ServeOptions &options, std::ostream &out) : host_(host)
{
    std::string error;
    const std::optional<ServeAddress> address = parse_serve_address(options.address, error);
    if (!address)
        throw ServeError("--serve " + error);
    std::ifstream page(options.page_file, std::ios::binary);
    std::ostringstream html;
    html << page.rdbuf();
    // A file that did not open fails the first test, an empty one the second.
    if (!page || html.str().empty())
        throw ServeError(options.page_file + ": cannot read the page to serve");
    server_ = std::make_unique<PanelServer>(PanelServer::Options{*address, html.str(), options.token});
    host_.panel().track_changes(true);
    // Listening on every network: each of this computer's IPv4 addresses.
    std::vector<std::string> hosts;
    if (address->host == "0.0.0.0" || address->host == "::")
        hosts = own_addresses();
    if (hosts.empty())
        hosts.push_back(address->host);
    for (const std::string &h : hosts) {
        const std::string base = "http://" + (h.find(':') != std::string::npos ? "[" + h + "]" : h) + ":" +
                                 std::to_string(server_->port()) + "/";
        out << "panelhost: serving the panel; to watch, open " << base << "\n"
            << "panelhost: to watch and touch, open " << base << "?token=" << server_->token() << std::endl;
    }
}

ServedPanel::~ServedPanel()
{
    if (holding_)
        host_.release();
    host_.panel().track_changes(false);
}

// Returns object members without the outer braces; WebSocketClient::flush puts them after its own
// "type" and "control" members.
std::string ServedPanel::layout_members() const
{
    Panel &panel = host_.panel();
    std::ostringstream s;
    s << "\"width\":" << panel.width() << ",\"height\":" << panel.height() << ",\"gauges\":[";
    bool first = true;
    for (const Panel::Placed &p : panel.placed()) {
        s << (first ? "" : ",") << "{\"name\":\"" << json_text(p.gauge->name()) << "\",\"x\":" << p.x
          << ",\"y\":" << p.y << ",\"w\":" << p.size.width << ",\"h\":" << p.size.height << ",\"scale\":" << p.scale << "}";
        first = false;
    }
    // The buttons, in panel pixels, for the hand cursor.
    s << "],\"buttons\":[";
    first = true;
    for (const Panel::Placed &p : panel.placed()) {
        if (!p.gauge->installed)
            continue;
        for (const MOUSERECT *r : host_.buttons(*p.gauge)) {
            if (r->cursor <= 0)
                continue;
            // The corner is cut to whole pixels and the size is rounded: with scale 1.5, a box at
            // x 11 of width 11 starts 16 pixels into the gauge (16.5 cut) and is 17 wide (16.5
            // rounded).
            const int x = p.x + static_cast<int>(r->box.x * p.scale), y = p.y + static_cast<int>(r->box.y * p.scale);
            s << (first ? "" : ",") << "[" << x << "," << y << "," << static_cast<int>(r->box.width * p.scale + 0.5)
              << "," << static_cast<int>(r->box.height * p.scale + 0.5) << "]";
            first = false;
        }
    }
    s << "]";
    return s.str();
}

void ServedPanel::after_frame(bool repeats, double stamp_ms, double started_ms)
{
    const Framebuffer &pixels = host_.panel().compose();
    // Set before the pixels are published, so an update that carries this frame has a layout at
    // least as new. Passing it every frame is cheap, as unchanged text is ignored.
    server_->set_layout(layout_members());
    changed_.clear();
    host_.panel().take_changes(changed_);
    server_->publish(pixels, changed_, stamp_ms > 0 ? stamp_ms : wall_clock_ms(), started_ms);
    // Runs before the new input is taken, so a press that arrives now is first repeated on the
    // next frame.
    if (repeats && holding_)
        host_.repeat_held();
    for (const ClientInput &in : server_->take_input()) {
        if (in.kind == ClientInput::kUp) {
            if (holding_)
                host_.release();
            holding_ = false;
            continue;
        }
        if (holding_)
            continue;
        // A touch that hits no installed gauge leaves holding_ false, so its later "up" releases
        // nothing.
        if (const auto hit = host_.panel().gauge_at(in.x, in.y); hit && hit->gauge->installed) {
            host_.press(*hit->gauge, hit->x, hit->y);
            holding_ = true;
        }
    }
}

std::string ServedPanel::status() const
{
    const int n = server_->clients();
    return n == 0 ? "" : std::to_string(n) + (n == 1 ? " browser" : " browsers");
}

} // namespace panelhost
