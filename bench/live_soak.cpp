// live_soak.cpp - a long live session, as a pilot flies it: FlightGear
// packets 50 times a second over loopback into the panel's live links, the
// four gauges drawn 60 times a second, the session recorded (flight.igc,
// flight.csv) as `panelhost run --fgfs` records it; the sim's clock jumps
// ahead once (a third in) and goes back once (two thirds in, a restart).
// The panel is served, one browser-like client watching every update over
// its WebSocket; half way, 1,100 idle connections come to the server (more
// than the default 1024 open files allow) and stay to the end.
// Reports the memory at "minute 5" (a twelfth of the run) and at the end,
// the largest gap between two frames' starts, and what was recorded.
//
//   live_soak [SECONDS]      (default 3600; or PANELHOST_SOAK_SECONDS)
//
// Not a test: the figures are for the reader; the goals are memory within
// 10 % of its level at minute 5, no frame gap over 100 ms, a whole record.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "igc_reader.h"
#include "live_links.h"
#include "live_recorder.h"
#include "panel_host.h"
#include "script_runner.h"
#include "served_panel.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kPacketsPerSecond = 50;

long resident_kb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("VmRSS:"))
            return std::atol(line.c_str() + 6);
    return -1;
}

class Sender {
public:
    explicit Sender(int port) : fd_(socket(AF_INET, SOCK_DGRAM, 0))
    {
        to_.sin_family = AF_INET;
        to_.sin_port = htons(static_cast<uint16_t>(port));
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Sender() { close(fd_); }
    void send(const std::string &p) { sendto(fd_, p.data(), p.size(), 0, reinterpret_cast<const sockaddr *>(&to_), sizeof to_); }

private:
    int fd_;
    sockaddr_in to_{};
};

// A glider circling in a thermal: position, height, IAS, vario and turn
// from the flown second `t`; `sim_s` is what the sim's clock reads.
std::string packet(double t, double sim_s)
{
    const double a = t * 0.2;
    char text[256];
    std::snprintf(text, sizeof text, "%.3f,%.7f,%.7f,%.1f,%.2f,%.1f,%.1f,%.3f,%.3f,%.3f,0.0,12,250,feet\n", sim_s,
                  46.5 + 0.002 * std::sin(a) + t * 1e-6, 7.25 + 0.003 * std::cos(a), (1000 + t * 0.5) / 0.3048,
                  1000 + t * 0.5, 50 + 2 * std::sin(t), 54.0, 1.6, 2.0, 11.5);
    return text;
}

int connect_to(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A watching page: the WebSocket handshake, then every byte the server
// sends read and dropped, until `watching` ends.
void watch(uint16_t port, const std::atomic<bool> &watching, std::atomic<long> &bytes)
{
    const int fd = connect_to(port);
    if (fd < 0)
        return;
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const std::string upgrade = "GET /ws HTTP/1.1\r\nHost: " + host +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (::send(fd, upgrade.data(), upgrade.size(), MSG_NOSIGNAL) < 0) {
        close(fd);
        return;
    }
    timeval wait{0, 200'000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char buffer[65536];
    while (watching) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n == 0)
            break;
        if (n > 0)
            bytes += n;
    }
    close(fd);
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = 3600;
    if (const char *env = std::getenv("PANELHOST_SOAK_SECONDS"))
        seconds = std::atof(env);
    if (argc > 1)
        seconds = std::atof(argv[1]);
    if (!(seconds >= 12)) {
        std::cerr << "live_soak: SECONDS must be 12 or more\n";
        return 2;
    }
    const fs::path folder = fs::temp_directory_path() / ("live-soak-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(EXAMPLES_DIR "/ROUTICA.dat", folder / "ROUTICA.dat", fs::copy_options::overwrite_existing);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);

    std::ostringstream out, log;
    std::ostream &err = std::cerr;
    int status = 0;
    {
        panelhost::Host host(PANEL_MODULE_DIR);
        panelhost::ScriptRunner runner(host, out);
        std::istringstream prelude("load routica_nav\nload w27_vario\nload w27_turn\nload w27_airspeed\n"
                                   "click routica_nav 108 31\nframe\n");
        runner.run(prelude, "soak", err);
        panelhost::LiveRecorder recorder(host, folder, err);
        panelhost::LiveSettings settings;
        settings.mapper.on_applied = [&recorder](const panelhost::AircraftState &s, const panelhost::DerivedValues &d,
                                                 double t_s) { recorder.applied(s, d, t_s); };
        panelhost::LiveLinks links(runner.loop(), log, settings);
        links.listen(panelhost::LiveProtocol::kFgfs, [] {
            panelhost::FeedAddress a;
            a.host = "127.0.0.1";
            return a;
        }());
        panelhost::ServeOptions serve;
        serve.address = "127.0.0.1:0";
        serve.page_file = panelhost::served_page_path(PANEL_DATA_DIR);
        std::ostringstream serve_out;
        panelhost::ServedPanel served(host, serve, serve_out);
        runner.loop().add_presenter([&served](const panelhost::FrameInfo &) { served.after_frame(true); });
        const uint16_t serve_port = served.server().port();
        std::atomic<bool> watching = true;
        std::atomic<long> watched_bytes = 0;
        std::thread page([&] { watch(serve_port, watching, watched_bytes); });
        // The frames' starts: the largest gap between two.
        Clock::time_point last_frame{};
        double largest_gap_ms = 0;
        long frames = 0, gaps_over_100ms = 0;
        runner.loop().add_presenter([&](const panelhost::FrameInfo &f) {
            if (last_frame != Clock::time_point{}) {
                const double gap_ms = std::chrono::duration<double, std::milli>(f.started - last_frame).count();
                largest_gap_ms = std::max(largest_gap_ms, gap_ms);
                gaps_over_100ms += gap_ms > 100;
            }
            last_frame = f.started;
            ++frames;
        });

        std::atomic<bool> flying = true;
        std::thread feed([&] {
            Sender sender(links.bound_port(0));
            const auto start = Clock::now();
            for (long k = 0; flying; ++k) {
                const double t = static_cast<double>(k) / kPacketsPerSecond;
                // A jump a third in, a restart from 0 two thirds in.
                double sim_s = 100 + t;
                if (t >= seconds / 3)
                    sim_s += 1e6;
                if (t >= seconds * 2 / 3)
                    sim_s = t - seconds * 2 / 3;
                sender.send(packet(t, sim_s));
                std::this_thread::sleep_until(start + std::chrono::microseconds(20'000 * (k + 1)));
            }
        });
        const double minute_five = seconds * 5 / 60;
        links.wait(minute_five);
        const long rss_start = resident_kb();
        const long frames_start = frames;
        links.wait(seconds / 2 - minute_five);
        std::vector<int> idle;
        for (int k = 0; k < 1100; ++k)
            if (const int fd = connect_to(serve_port); fd >= 0)
                idle.push_back(fd);
        links.wait(seconds / 2);
        const long rss_end = resident_kb();
        flying = false;
        feed.join();
        watching = false;
        page.join();
        for (const int fd : idle)
            close(fd);
        std::string error;
        if (!recorder.finish(error)) {
            err << "live_soak: " << error << '\n';
            status = 1;
        }
        std::ostringstream warnings;
        std::ifstream igc_in(folder / "flight.igc", std::ios::binary);
        std::ostringstream igc;
        igc << igc_in.rdbuf();
        const panelhost::IgcFlight flight = panelhost::parse_igc(igc.str(), "flight.igc", warnings);
        std::printf("live_soak: %.0f s at %d packets a second, %ld frames\n", seconds, kPacketsPerSecond, frames);
        std::printf("  memory: %ld KB at minute 5 (a twelfth in), %ld KB at the end: %+.1f %%\n", rss_start, rss_end,
                    100.0 * static_cast<double>(rss_end - rss_start) / static_cast<double>(rss_start));
        std::printf("  largest frame gap: %.1f ms; gaps over 100 ms: %ld (frames after minute 5: %ld)\n",
                    largest_gap_ms, gaps_over_100ms, frames - frames_start);
        std::printf("  recorded: %zu fixes (IGC warnings: %s), %ld rows, %d clock segments\n", flight.fixes.size(),
                    warnings.str().empty() ? "none" : warnings.str().c_str(), recorder.rows(), recorder.segments());
        std::printf("  served: one page read %ld bytes; %zu idle connections opened half way\n", watched_bytes.load(),
                    idle.size());
        links.print_counts(std::cout);
    }
    fs::current_path(previous);
    fs::remove_all(folder);
    return status;
}
