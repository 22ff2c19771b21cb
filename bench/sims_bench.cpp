// sims_bench.cpp - the simulators' readers, each beside its floor:
//   - parse to variables: one packet of each source (an X-Plane RREF answer
//     of the panel's twelve datarefs, a Condor 3 UDP datagram, Condor's
//     LXWP0, a gpsd TPV report) taken by the live source as its reader
//     thread does, then mapped to the host variables as a frame does; beside
//     it, the same bytes only sent and received over loopback UDP (the
//     receive floor), and both together. Goal: parsing adds at most 1 us a
//     packet to the floor.
//   - LXWP0 needle: vario updates a frame loop at 60 per second sees per
//     sentence, for LXWP0 with six readings (goal 6) beside one reading (the
//     floor: 1, as a reader that uses only the first).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "condor_text.h"
#include "nmea_text.h"
#include "host_variables.h"
#include "live_source.h"
#include "sim_variables.h"
#include "sources/state_mapper.h"

namespace {

using panelhost::LiveProtocol;
using Clock = panelhost::LiveSource::Clock;

using livetest::nmea;

std::string xplane_answer()
{
    const float values[12] = {46.5f, 7.25f, 1850.0f, 52.0f, 30.0f, 2.5f, 9.0f, 2.0f, 31.6f, 18.4f, 0.0f, 100.0f};
    std::string s = "RREF,";
    for (int32_t i = 0; i < 12; ++i) {
        char pair[8];
        std::memcpy(pair, &i, 4);
        std::memcpy(pair + 4, &values[i], 4);
        s.append(pair, 8);
    }
    return s;
}

const std::string &kCondorUdp = livetest::kCondorDatagram;

const std::string kGpsdTpv =
    R"({"class":"TPV","device":"/dev/pts/1","mode":3,"time":"2026-06-01T12:00:14.000Z","ept":0.005,)"
    R"("lat":46.498573333,"lon":7.249381667,"altHAE":1268.0000,"altMSL":1221.0000,"alt":1221.0000,)"
    R"("track":342.0000,"magtrack":344.2427,"magvar":2.2,"speed":24.693,"geoidSep":47.000,"eph":17.100})";

struct Source {
    LiveProtocol protocol;
    std::string packet;
};

Source source(int which)
{
    switch (which) {
    case 0: return {LiveProtocol::kXplane, xplane_answer()};
    case 1: return {LiveProtocol::kCondorUdp, kCondorUdp};
    case 2: return {LiveProtocol::kCondor, nmea("LXWP0,Y,120.0,1500.0,0.50,,,,,,10,90,18.52")};
    default: return {LiveProtocol::kGpsd, kGpsdTpv};
    }
}

void name_source(benchmark::State &state, int which)
{
    const char *names[] = {"xplane", "condor_udp", "condor_nmea", "gpsd"};
    state.SetLabel(names[which]);
}

// A loopback UDP pair: the packet sent and received in one thread.
class Loopback {
public:
    Loopback() : rx_(socket(AF_INET, SOCK_DGRAM, 0)), tx_(socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(rx_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(rx_, reinterpret_cast<sockaddr *>(&a), &len);
        to_ = a;
    }
    ~Loopback()
    {
        close(rx_);
        close(tx_);
    }
    size_t pass(const std::string &packet, char *buffer, size_t size)
    {
        sendto(tx_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr *>(&to_), sizeof to_);
        return static_cast<size_t>(recv(rx_, buffer, size, 0));
    }

private:
    int rx_, tx_;
    sockaddr_in to_{};
};

void apply(panelhost::LiveSource &live, panelhost::StateMapper &mapper, panelhost::HostVariables &vars, double &t)
{
    if (const auto s = live.state_now(Clock::now()))
        mapper.apply(*s, t += 0.05, vars);
}

// Floor: the packet's bytes sent and received over loopback UDP.
void BM_ReceiveFloor(benchmark::State &state)
{
    const Source s = source(static_cast<int>(state.range(0)));
    Loopback loop;
    char buffer[8192];
    for (auto _ : state)
        benchmark::DoNotOptimize(loop.pass(s.packet, buffer, sizeof buffer));
    name_source(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_ReceiveFloor)->DenseRange(0, 3);

// The same, then parsed into the source and mapped to the host variables.
void BM_ReceiveParseToVariables(benchmark::State &state)
{
    const Source s = source(static_cast<int>(state.range(0)));
    Loopback loop;
    panelhost::LiveSource live(s.protocol, 2);
    panelhost::StateMapper mapper;
    panelhost::HostVariables vars;
    char buffer[8192];
    double t = 0;
    for (auto _ : state) {
        const size_t n = loop.pass(s.packet, buffer, sizeof buffer);
        live.take(s.protocol, std::string_view(buffer, n));
        apply(live, mapper, vars, t);
    }
    if (live.counts().rejected != 0)
        state.SkipWithError("the packet was rejected");
    name_source(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_ReceiveParseToVariables)->DenseRange(0, 3);

// Parsing and mapping alone: what the reader adds to the floor.
void BM_ParseToVariables(benchmark::State &state)
{
    const Source s = source(static_cast<int>(state.range(0)));
    panelhost::LiveSource live(s.protocol, 2);
    panelhost::StateMapper mapper;
    panelhost::HostVariables vars;
    double t = 0;
    for (auto _ : state) {
        live.take(s.protocol, s.packet);
        apply(live, mapper, vars, t);
    }
    if (live.counts().rejected != 0)
        state.SkipWithError("the packet was rejected");
    name_source(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_ParseToVariables)->DenseRange(0, 3);

// LXWP0 at one sentence a second, frames at 60 a second on a simulated
// clock: how often the vario variable changes per sentence. range(0): the
// readings each sentence carries (1: the floor, 6: all of LXWP0's).
void BM_Lxwp0NeedleUpdates(benchmark::State &state)
{
    const int readings = static_cast<int>(state.range(0));
    constexpr int kSentences = 20, kFramesPerSecond = 60;
    double updates = 0, sentences = 0;
    for (auto _ : state) {
        panelhost::LiveSource live(LiveProtocol::kNmea);
        panelhost::StateMapper mapper;
        panelhost::HostVariables vars;
        const auto t0 = Clock::now();
        uint64_t applied = 0;
        double last = NAN;
        for (int second = 0; second < kSentences; ++second) {
            std::string body = "LXWP0,Y,100.0,1500.0";
            for (int i = 0; i < 6; ++i) {
                char v[16] = "";
                if (i < readings)
                    std::snprintf(v, sizeof v, "%.2f", 0.1 * (second * 6 + i) - 3.0);
                body += std::string(",") + v;
            }
            live.take_line(nmea(body + ",239,90,18.52"), t0 + std::chrono::seconds(second));
            for (int frame = 0; frame < kFramesPerSecond; ++frame) {
                const auto now = t0 + std::chrono::seconds(second) +
                                 std::chrono::microseconds((frame * 1'000'000 + 500'000) / kFramesPerSecond);
                const uint64_t sequence = live.sequence(now);
                if (sequence == applied)
                    continue;
                applied = sequence;
                mapper.apply(*live.state_now(now), second + frame / 60.0, vars);
                const double shown = panelhost::get_variable(vars, panelhost::sim::vertical_speed);
                updates += shown != last;
                last = shown;
            }
        }
        sentences += kSentences;
    }
    state.counters["needle_updates_per_sentence"] = updates / sentences;
    state.SetLabel(readings == 1 ? "floor: one reading a sentence" : "six readings a sentence");
}
BENCHMARK(BM_Lxwp0NeedleUpdates)->Arg(1)->Arg(6);

} // namespace

BENCHMARK_MAIN();
