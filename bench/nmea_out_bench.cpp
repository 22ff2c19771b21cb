// nmea_out_bench.cpp - the NMEA output's cost, each figure beside its floor:
//   - latency: from a FlightGear packet leaving the sender to its GPRMC read
//     by a TCP client of `--nmea-out tcp:`, through the live link, a panel
//     frame (60 a second, four gauges) and the stream, median and 99th
//     percentile; floor: the same packets received by a bare reader that
//     writes the sentence to the same TCP server at once (no panel);
//   - CPU: the frame thread's share of a core while a 20 Hz feed flies the
//     panel, with no client and with ten TCP clients reading.
// Runs in a temporary folder with the example waypoint file.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "feed_reader.h"
#include "live_links.h"
#include "nmea_outputs.h"
#include "panel_host.h"
#include "script_runner.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kLatencyPackets = 200;
// Past the stream's 10 Hz cap, so every packet gets a position of its own.
constexpr auto kPacketGap = std::chrono::microseconds(123'300);
constexpr auto kFramePeriod = std::chrono::microseconds(16'667);

// A FlightGear generic-protocol line whose latitude names packet i.
std::string fgfs_packet(int i)
{
    char line[256];
    std::snprintf(line, sizeof line, "%.3f,%.7f,8.0000000,3280.8,1000.0,50.00,52.00,0.00,0.0,0.0,0.0,0.0,0.0,0\n",
                  1.0 + i * 0.1, 47.0 + i * 1e-4);
    return line;
}

// The RMC latitude text of packet i, as the writer words it.
int packet_of_rmc(const std::string &sentence)
{
    // $GPRMC,hhmmss.ss,A,47mm.mmmmm,N,...
    const size_t at = sentence.find(",A,47");
    if (at == std::string::npos)
        return -1;
    const double minutes = std::atof(sentence.c_str() + at + 5);
    return static_cast<int>(std::lround(minutes / 60.0 / 1e-4));
}

int free_port()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

int connect_to(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    return fd;
}

// A TCP client noting when each packet's GPRMC arrives.
class RmcClient {
public:
    explicit RmcClient(int port) : fd_(connect_to(port)), thread_([this] { run(); }) {}
    ~RmcClient()
    {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    std::map<int, Clock::time_point> arrivals()
    {
        std::lock_guard lock(mutex_);
        return arrivals_;
    }

private:
    void run()
    {
        std::string pending;
        char buffer[4096];
        pollfd p{fd_, POLLIN, 0};
        while (!stop_) {
            if (poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return;
            const auto now = Clock::now();
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                const int packet = packet_of_rmc(pending.substr(0, end));
                std::lock_guard lock(mutex_);
                if (packet >= 0 && !arrivals_.count(packet))
                    arrivals_[packet] = now;
            }
        }
    }

    int fd_;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::map<int, Clock::time_point> arrivals_;
    std::thread thread_;
};

class Sender {
public:
    explicit Sender(int port) : fd_(socket(AF_INET, SOCK_DGRAM, 0))
    {
        to_.sin_family = AF_INET;
        to_.sin_port = htons(static_cast<uint16_t>(port));
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Sender() { close(fd_); }
    void send(const std::string &p)
    {
        sendto(fd_, p.data(), p.size(), 0, reinterpret_cast<const sockaddr *>(&to_), sizeof to_);
    }

private:
    int fd_;
    sockaddr_in to_{};
};

const panelhost::FeedAddress kAnyPort = [] {
    std::string error;
    return *panelhost::parse_fgfs_address("0", error);
}();

std::vector<Clock::time_point> send_spaced(int port, int count, std::chrono::microseconds gap,
                                           std::atomic<bool> &done)
{
    std::vector<Clock::time_point> sent(static_cast<size_t>(count));
    Sender sender(port);
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_for(gap);
        sent[static_cast<size_t>(i)] = Clock::now();
        sender.send(fgfs_packet(i));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    done = true;
    return sent;
}

// The panel of the live bench: four gauges, a live link whose mapper feeds
// the NMEA output.
struct BenchPanel {
    explicit BenchPanel(panelhost::NmeaOutputs &nmea)
        : folder(fs::temp_directory_path() / ("nmea-bench-" + std::to_string(getpid())))
    {
        fs::create_directories(folder);
        fs::copy_file(EXAMPLES_DIR "/ROUTICA.dat", folder / "ROUTICA.dat", fs::copy_options::overwrite_existing);
        previous = fs::current_path();
        fs::current_path(folder);
        host = std::make_unique<panelhost::Host>(PANEL_MODULE_DIR);
        runner = std::make_unique<panelhost::ScriptRunner>(*host, out);
        panelhost::LiveSettings settings;
        nmea.listen_to(settings.mapper);
        nmea.attach(runner->loop());
        links = std::make_unique<panelhost::LiveLinks>(runner->loop(), log, settings);
        std::istringstream script("load routica_nav\nload w27_vario\nload w27_turn\nload w27_airspeed\n"
                                  "click routica_nav 108 31\nframe\n");
        std::ostringstream err;
        runner->run(script, "bench", err);
    }
    ~BenchPanel()
    {
        links.reset();
        runner.reset();
        host.reset();
        fs::current_path(previous);
        fs::remove_all(folder);
    }
    void frame_at(Clock::time_point start, Clock::time_point now)
    {
        runner->set_clock_ms(
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()));
        runner->loop().frame();
    }

    fs::path folder, previous;
    std::ostringstream out, log;
    std::unique_ptr<panelhost::Host> host;
    std::unique_ptr<panelhost::ScriptRunner> runner;
    std::unique_ptr<panelhost::LiveLinks> links;
};

void report(benchmark::State &state, const std::vector<Clock::time_point> &sent,
            const std::map<int, Clock::time_point> &arrived)
{
    std::vector<double> ms;
    for (const auto &[packet, at] : arrived)
        if (packet < static_cast<int>(sent.size()))
            ms.push_back(std::chrono::duration<double, std::milli>(at - sent[static_cast<size_t>(packet)]).count());
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        state.SkipWithError("no sentence arrived");
        return;
    }
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["packets"] = static_cast<double>(ms.size());
}

void wait_for_clients(panelhost::NmeaOutputs &nmea, int clients)
{
    for (int i = 0; i < 200 && nmea.sinks().front()->readers() < clients; ++i) {
        nmea.sinks().front()->service();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Floor: each packet, as it is received, made into a GPRMC and written to
// the same TCP server: the write with no panel.
void BM_PacketToSentenceFloor(benchmark::State &state)
{
    for (auto _ : state) {
        const int port = free_port();
        panelhost::NmeaOutputs nmea;
        nmea.open("tcp:" + std::to_string(port));
        RmcClient client(port);
        wait_for_clients(nmea, 1);
        std::mutex mutex;
        panelhost::FeedReader reader(kAnyPort, [&](std::string_view line) {
            double lat = 0;
            std::sscanf(std::string(line).c_str(), "%*f,%lf", &lat);
            panelhost::AircraftState s;
            s.latitude_deg = lat;
            s.longitude_deg = 8;
            std::lock_guard lock(mutex);
            nmea.sinks().front()->write(panelhost::format_rmc(s, panelhost::wall_utc()));
        });
        std::atomic<bool> done = false;
        const auto sent = send_spaced(reader.bound_port(), kLatencyPackets, kPacketGap, done);
        report(state, sent, client.arrivals());
    }
}

void BM_PacketToSentenceThroughThePanel(benchmark::State &state)
{
    for (auto _ : state) {
        const int port = free_port();
        panelhost::NmeaOutputs nmea;
        nmea.open("tcp:" + std::to_string(port));
        BenchPanel panel(nmea);
        panel.links->listen(panelhost::LiveProtocol::kFgfs, kAnyPort);
        RmcClient client(port);
        wait_for_clients(nmea, 1);
        std::atomic<bool> done = false;
        std::vector<Clock::time_point> sent;
        std::thread sender(
            [&] { sent = send_spaced(panel.links->bound_port(0), kLatencyPackets, kPacketGap, done); });
        // Frames at 60 a second, or at once when a packet wakes the loop, as
        // a live run has them.
        const auto start = Clock::now();
        while (!done) {
            panel.runner->loop().run_real_time(0.05, 60);
            (void)start;
        }
        sender.join();
        report(state, sent, client.arrivals());
    }
}

double thread_cpu_s()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The frame thread's CPU while a 20 Hz feed flies the panel for 10 s, with
// state.range(0) TCP clients reading the stream.
void BM_FrameThreadCpuWithClients(benchmark::State &state)
{
    const int clients = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const int port = free_port();
        panelhost::NmeaOutputs nmea;
        nmea.open("tcp:" + std::to_string(port));
        BenchPanel panel(nmea);
        panel.links->listen(panelhost::LiveProtocol::kFgfs, kAnyPort);
        std::vector<std::unique_ptr<RmcClient>> readers;
        for (int i = 0; i < clients; ++i)
            readers.push_back(std::make_unique<RmcClient>(port));
        wait_for_clients(nmea, clients);
        std::atomic<bool> done = false;
        std::thread sender([&] { send_spaced(panel.links->bound_port(0), 200, std::chrono::microseconds(50'000), done); });
        const double cpu_before = thread_cpu_s();
        const auto wall_before = Clock::now();
        while (!done)
            panel.runner->loop().run_real_time(0.05, 60);
        const double cpu = thread_cpu_s() - cpu_before;
        const double wall = std::chrono::duration<double>(Clock::now() - wall_before).count();
        sender.join();
        state.counters["frame_thread_cpu_pct"] = 100.0 * cpu / wall;
        state.counters["clients"] = nmea.sinks().front()->readers();
        state.counters["dropped"] = static_cast<double>(nmea.sinks().front()->dropped());
    }
}

} // namespace

BENCHMARK(BM_PacketToSentenceFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PacketToSentenceThroughThePanel)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameThreadCpuWithClients)->Arg(0)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
