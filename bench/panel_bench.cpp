// panel_bench.cpp - what a panel frame costs the host, beside its floors
// in the same run. A floor is the system calls the frame's two status files
// must cost it, made by a plain loop with the same bytes (see
// status_file_floor.h):
//   - a powered navigator frame whose record and screen do not change,
//     against its floor of two lstat checks (each file still the very one
//     written, which also refuses links, pipes and devices);
//   - a powered navigator frame with the glider moving, so that the figures
//     are worked out anew and ROUTICA.MAX changes every frame, against its
//     floor of one whole-file replace with its checks plus the lstat check
//     of ROUTICA.TGT (which holds the target only, so it stays);
//   - a five-gauge panel frame with every needle and the slip ball moving
//     each frame and the navigator's texts changing every two seconds,
//     including composing the panel's pixels, against the floor of the
//     status-file checks, the replace of every 120th frame and one plain
//     copy of the panel's pixels.
// Repetitions are interleaved; the ratios of the medians print at the end.
// Runs the real modules in a temporary folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "status_file_floor.h"
#include "panel_host.h"
#include "panel_layout.h"
#include "platform_clock.h"

namespace {

namespace fs = std::filesystem;

// Position variables: metres north and longitude in 1/2^48 turns (see
// examples/panel.script).
constexpr int kVarNorth = 71, kVarLongitude = 72, kVarAltitude = 73, kVarAirspeed = 61, kVarVario = 65,
              kVarTurn = 70, kVarSlip = 69;

struct Cockpit {
    std::unique_ptr<panelhost::Host> host;
    uint64_t clock_ms = 5000;

    explicit Cockpit(bool whole_panel)
    {
        host = std::make_unique<panelhost::Host>(PANEL_MODULE_DIR);
        if (whole_panel)
            host->load_layout(panelhost::read_panel_layout(PANEL_SOURCE_DIR "/examples/glider.panel"));
        else
            host->load("routica_nav");
        platform_clock_set_ms(clock_ms);
        auto &v = host->variables();
        v.set(kVarNorth, 5654693.1);
        v.set(kVarLongitude, 4886718345667);
        v.set(kVarAltitude, 600);
        v.set(335, 2);
        panelhost::Gauge &nav = *host->find("routica_nav");
        host->press(nav, 105, 30); // ON
        host->release();
        for (int i = 0; i < 3; ++i)
            host->frame();
    }
};

using benchsupport::check_held;
using benchsupport::file_bytes;
using benchsupport::replace_checked;

constexpr char kMaxFile[] = "ROUTICA.MAX";
constexpr char kTargetFile[] = "ROUTICA.TGT";

void BM_NavigatorFrameUnchanged(benchmark::State &state)
{
    Cockpit c(false);
    for (auto _ : state)
        c.host->frame();
}
BENCHMARK(BM_NavigatorFrameUnchanged)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_NavigatorFrameUnchangedFloor(benchmark::State &state)
{
    Cockpit c(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(check_held(kMaxFile));
        benchmark::DoNotOptimize(check_held(kTargetFile));
    }
}
BENCHMARK(BM_NavigatorFrameUnchangedFloor)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// The glider flying circles of 300 m radius, two seconds a frame: every
// frame works out position, track, speed and the leg to the target anew.
struct MovingGlider {
    Cockpit &cockpit;
    long frame = 0;
    void next()
    {
        ++frame;
        cockpit.clock_ms += 2000;
        platform_clock_set_ms(cockpit.clock_ms);
        const double angle = frame * 0.3;
        auto &v = cockpit.host->variables();
        v.set(kVarNorth, 5654693.1 + 300 * std::sin(angle));
        v.set(kVarLongitude, 4886718345667 + static_cast<int64_t>(1.2e7 * std::cos(angle)));
    }
};

void BM_NavigatorFrameMoving(benchmark::State &state)
{
    Cockpit c(false);
    MovingGlider glider{c};
    glider.next();
    c.host->frame();
    const std::string before = file_bytes(kMaxFile);
    glider.next();
    c.host->frame();
    if (file_bytes(kMaxFile) == before) {
        state.SkipWithError("ROUTICA.MAX did not change with the glider moving");
        return;
    }
    for (auto _ : state) {
        glider.next();
        c.host->frame();
    }
}
BENCHMARK(BM_NavigatorFrameMoving)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_NavigatorFrameMovingFloor(benchmark::State &state)
{
    Cockpit c(false);
    const std::string max_bytes = file_bytes(kMaxFile);
    for (auto _ : state) {
        replace_checked(kMaxFile, max_bytes);
        benchmark::DoNotOptimize(check_held(kTargetFile));
    }
}
BENCHMARK(BM_NavigatorFrameMovingFloor)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_PanelFrameMoving(benchmark::State &state)
{
    Cockpit c(true);
    auto &v = c.host->variables();
    long frame = 0;
    double north = 5654693.1;
    for (auto _ : state) {
        // 60 frames a second: the needles and the ball swing every frame;
        // every two seconds the glider has moved on and the texts change.
        ++frame;
        c.clock_ms += 16;
        platform_clock_set_ms(c.clock_ms);
        const double phase = frame * 0.05;
        v.set(kVarAirspeed, 60 + 30 * std::sin(phase));
        v.set(kVarVario, 600 * std::sin(phase * 1.3));
        v.set(kVarTurn, 2 * std::sin(phase * 0.7));
        v.set(kVarSlip, 60 * std::sin(phase * 0.9));
        if (frame % 120 == 0) {
            north += 700;
            v.set(kVarNorth, north);
        }
        c.host->frame();
        benchmark::DoNotOptimize(c.host->panel().compose().pixels.data());
    }
}
BENCHMARK(BM_PanelFrameMoving)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_PanelFrameFloor(benchmark::State &state)
{
    Cockpit c(true);
    const std::string max_bytes = file_bytes(kMaxFile);
    const panelhost::Framebuffer &panel = c.host->panel().compose();
    std::vector<uint32_t> copy(panel.pixels.size());
    long frame = 0;
    for (auto _ : state) {
        // The moving frame's texts, and so ROUTICA.MAX, change every 120th
        // frame; the other frames only check both files.
        if (++frame % 120 == 0)
            replace_checked(kMaxFile, max_bytes);
        else
            benchmark::DoNotOptimize(check_held(kMaxFile));
        benchmark::DoNotOptimize(check_held(kTargetFile));
        std::memcpy(copy.data(), panel.pixels.data(), panel.pixels.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PanelFrameFloor)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &reports) override
    {
        for (const Run &run : reports)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                cpu_[run.run_name.function_name] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(reports);
    }
    void print_ratio(const char *what, const char *measured, const char *floor, double goal) const
    {
        const auto m = cpu_.find(measured), f = cpu_.find(floor);
        if (m == cpu_.end() || f == cpu_.end() || f->second <= 0)
            return;
        printf("%s (CPU medians): %.2f us against the floor's %.2f us, ratio %.2f (goal: %.1f or less)\n", what,
               m->second, f->second, m->second / f->second, goal);
    }

private:
    std::map<std::string, double> cpu_;
};

} // namespace

int main(int argc, char **argv)
{
    const fs::path folder = fs::temp_directory_path() / ("panel_bench." + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(PANEL_SOURCE_DIR "/examples/ROUTICA.dat", folder / "ROUTICA.dat");
    fs::current_path(folder);
    // Each frame and its floor share the machine with whatever else runs:
    // their repetitions are interleaved so that both see the same
    // conditions (a flag given on the command line still wins).
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int arg_count = static_cast<int>(args.size());
    benchmark::Initialize(&arg_count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.print_ratio("powered navigator frame, record and screen unchanged", "BM_NavigatorFrameUnchanged",
                         "BM_NavigatorFrameUnchangedFloor", 1.1);
    reporter.print_ratio("powered navigator frame, glider moving", "BM_NavigatorFrameMoving",
                         "BM_NavigatorFrameMovingFloor", 1.1);
    reporter.print_ratio("five-gauge panel frame, everything moving", "BM_PanelFrameMoving", "BM_PanelFrameFloor",
                         5.0);
    benchmark::Shutdown();
    fs::current_path(folder.parent_path());
    fs::remove_all(folder);
    return 0;
}
