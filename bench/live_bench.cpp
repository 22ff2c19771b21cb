// live_bench.cpp - the live link's speed, each figure beside its floor:
//   - latency: from a FlightGear packet leaving the sender to the end of the
//     panel frame (60 a second, four gauges drawn) that shows it, median and
//     99th percentile; floor: the same packets only received (the reader
//     thread hands each line to a handler that notes the time);
//   - throughput: recorded packets a second the reader takes (parsed and
//     counted) while the panel draws 60 frames a second; floor: the same
//     packets received by a reader whose handler only counts them.
// Runs in a temporary folder with the example waypoint file.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "feed_reader.h"
#include "live_links.h"
#include "panel_host.h"
#include "script_runner.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kLatencyPackets = 150;
constexpr auto kPacketGap = std::chrono::microseconds(23'300); // out of step with the frames
constexpr auto kFramePeriod = std::chrono::microseconds(16'667);
constexpr size_t kThroughputPackets = 20000;
constexpr uint64_t kInFlight = 64; // packets sent ahead of the reader, inside the socket buffer

std::vector<std::string> recorded_packets()
{
    std::ifstream in(SHARED_DATA_DIR "/fgfs-c172p.txt");
    std::vector<std::string> packets;
    std::string line;
    while (std::getline(in, line))
        if (!line.starts_with("#") && !line.starts_with("0.000"))
            packets.push_back(line + "\n");
    return packets;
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
    void send(const std::string &p)
    {
        sendto(fd_, p.data(), p.size(), 0, reinterpret_cast<const sockaddr *>(&to_), sizeof to_);
    }

private:
    int fd_;
    sockaddr_in to_{};
};

// A working folder for the navigator, and the four gauges of the panel.
struct BenchPanel {
    BenchPanel() : folder(fs::temp_directory_path() / ("live-bench-" + std::to_string(getpid())))
    {
        fs::create_directories(folder);
        fs::copy_file(EXAMPLES_DIR "/ROUTICA.dat", folder / "ROUTICA.dat", fs::copy_options::overwrite_existing);
        previous = fs::current_path();
        fs::current_path(folder);
        host = std::make_unique<panelhost::Host>(PANEL_MODULE_DIR);
        runner = std::make_unique<panelhost::ScriptRunner>(*host, out);
        links = std::make_unique<panelhost::LiveLinks>(runner->loop(), log);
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
        runner->set_clock_ms(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()));
        runner->loop().frame();
    }

    fs::path folder, previous;
    std::ostringstream out, log;
    std::unique_ptr<panelhost::Host> host;
    std::unique_ptr<panelhost::ScriptRunner> runner;
    std::unique_ptr<panelhost::LiveLinks> links;
};

void report_percentiles(benchmark::State &state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["packets"] = static_cast<double>(ms.size());
}

const panelhost::FeedAddress kAnyPort = [] {
    std::string error;
    return *panelhost::parse_fgfs_address("0", error);
}();

// Sends kLatencyPackets, spaced kPacketGap, noting each one's send time.
std::vector<Clock::time_point> send_spaced(int port, const std::vector<std::string> &packets,
                                           std::atomic<bool> &done)
{
    std::vector<Clock::time_point> sent(kLatencyPackets);
    Sender sender(port);
    for (int i = 0; i < kLatencyPackets; ++i) {
        std::this_thread::sleep_for(kPacketGap);
        sent[i] = Clock::now();
        sender.send(packets[static_cast<size_t>(i) % packets.size()]);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done = true;
    return sent;
}

void BM_LatencyFloor(benchmark::State &state)
{
    const auto packets = recorded_packets();
    for (auto _ : state) {
        std::mutex mutex;
        std::vector<Clock::time_point> arrived;
        panelhost::FeedReader reader(kAnyPort, [&](std::string_view) {
            std::lock_guard lock(mutex);
            arrived.push_back(Clock::now());
        });
        std::atomic<bool> done = false;
        const auto sent = send_spaced(reader.bound_port(), packets, done);
        std::lock_guard lock(mutex);
        std::vector<double> ms;
        for (size_t i = 0; i < std::min(sent.size(), arrived.size()); ++i)
            ms.push_back(std::chrono::duration<double, std::milli>(arrived[i] - sent[i]).count());
        report_percentiles(state, ms);
    }
}

void BM_LatencyToFrame(benchmark::State &state)
{
    const auto packets = recorded_packets();
    for (auto _ : state) {
        BenchPanel panel;
        panelhost::LiveSource &source = panel.links->listen(panelhost::LiveProtocol::kFgfs, kAnyPort);
        std::atomic<bool> done = false;
        std::vector<Clock::time_point> sent;
        std::thread sender([&] { sent = send_spaced(panel.links->bound_port(0), packets, done); });
        // Frames at 60 a second; after each, the packets it applied are shown.
        std::vector<Clock::time_point> shown;
        const auto start = Clock::now();
        uint64_t seen = 0;
        for (auto tick = start; !done; tick += kFramePeriod) {
            std::this_thread::sleep_until(tick);
            panel.frame_at(start, Clock::now());
            const uint64_t now_seen = source.sequence().value_or(0);
            for (; seen < now_seen; ++seen)
                shown.push_back(Clock::now());
        }
        sender.join();
        std::vector<double> ms;
        for (size_t i = 0; i < std::min(sent.size(), shown.size()); ++i)
            ms.push_back(std::chrono::duration<double, std::milli>(shown[i] - sent[i]).count());
        report_percentiles(state, ms);
    }
}

// Sends kThroughputPackets, never more than kInFlight ahead of `taken`.
double blast(int port, const std::vector<std::string> &packets, const std::function<uint64_t()> &taken)
{
    Sender sender(port);
    const auto start = Clock::now();
    for (size_t i = 0; i < kThroughputPackets; ++i) {
        while (i >= taken() + kInFlight)
            std::this_thread::yield();
        sender.send(packets[i % packets.size()]);
    }
    while (taken() < kThroughputPackets)
        std::this_thread::yield();
    return static_cast<double>(kThroughputPackets) / std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ThroughputFloor(benchmark::State &state)
{
    const auto packets = recorded_packets();
    for (auto _ : state) {
        // Counted under a lock, as the live source counts, so that the
        // sender's polling costs the same on both sides.
        std::mutex mutex;
        uint64_t count = 0;
        panelhost::FeedReader reader(kAnyPort, [&](std::string_view) {
            std::lock_guard lock(mutex);
            ++count;
        });
        state.counters["packets_per_s"] = blast(reader.bound_port(), packets, [&] {
            std::lock_guard lock(mutex);
            return count;
        });
    }
}

void BM_ThroughputWhileDrawing(benchmark::State &state)
{
    const auto packets = recorded_packets();
    for (auto _ : state) {
        BenchPanel panel;
        panelhost::LiveSource &source = panel.links->listen(panelhost::LiveProtocol::kFgfs, kAnyPort);
        std::atomic<bool> finished = false;
        std::thread drawing([&] {
            const auto start = Clock::now();
            for (auto tick = start; !finished; tick += kFramePeriod) {
                std::this_thread::sleep_until(tick);
                panel.frame_at(start, Clock::now());
            }
        });
        state.counters["packets_per_s"] =
            blast(panel.links->bound_port(0), packets, [&] { return source.counts().accepted; });
        finished = true;
        drawing.join();
        state.counters["rejected"] = static_cast<double>(source.counts().rejected);
    }
}

BENCHMARK(BM_LatencyFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LatencyToFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThroughputFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThroughputWhileDrawing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
