// flight_replay_bench.cpp - headless replay of a real flight through the
// whole panel: the 4,872 fixes of apf-bug554.igc (2 h 49 min) fed through
// the IGC replay and the state mapper into all five gauges at 18 frames per
// flight second, the navigator switched on and aiming at its home point,
// no pictures taken: the frames `fly` runs, updated and not drawn. One
// benchmark iteration is one frame; the rate counter is flight seconds per
// second.
//
// Beside it, in the same run and interleaved with it:
//   - the floor: the frame's status-file rewrites alone (the two files the
//     navigator rewrites every frame, same bytes, plain open/pwrite/
//     ftruncate/close), the least a frame can cost;
//   - the frame drawn as well, as for a window, which shows what the
//     drawing costs.
// Goals: at least 1,000x real time, and within 1.5x of the floor.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "status_file_floor.h"
#include "igc_replay.h"
#include "panel_host.h"
#include "platform_host.h"
#include "script_runner.h"
#include "state_mapper.h"

namespace {

constexpr double kFps = 18.0;
const std::string kData = BENCH_DATA_DIR;

// The panel flying the flight, frame by frame, wrapping round at its end.
class FlyingPanel {
public:
    FlyingPanel() : host_(BENCH_MODULE_DIR), runner_(host_, sink_)
    {
        std::ostringstream warnings;
        replay_ = std::make_unique<panelhost::IgcReplay>(panelhost::read_igc(kData + "/apf-bug554.igc", warnings));
        for (const char *name : {"routica_nav", "w27_vario", "w27_turn", "w27_airspeed", "tavo6"})
            host_.load(name);
        runner_.loop().add_frame_input([this](uint64_t clock_ms) {
            const double t = static_cast<double>(clock_ms - start_ms_) / 1000.0;
            if (const auto s = replay_->state_at(t))
                mapper_.apply(*s, t, host_.variables());
        });
        start_ms_ = static_cast<uint64_t>(replay_->start_time_of_day_s() * 1000);
        runner_.set_clock_ms(start_ms_);
        runner_.loop().frame();
        panelhost::Gauge &nav = *host_.find("routica_nav");
        const PIXBOX on = host_.buttons(nav).at(0)->box;
        host_.mouse(nav, on.x + on.width / 2, on.y + on.height / 2, MOUSE_LEFT_SINGLE);
    }

    // Moves the clock one frame on; false when the flight starts over.
    bool step()
    {
        ++frame_;
        if (frame_ / kFps > replay_->duration_s()) {
            frame_ = 0;
            mapper_.reset();
        }
        runner_.set_clock_ms(start_ms_ + static_cast<uint64_t>(frame_ * 1000 / kFps));
        return frame_ != 0;
    }
    void frame(bool draw) { runner_.loop().frame(draw); }

private:
    std::ostringstream sink_;
    panelhost::Host host_;
    panelhost::ScriptRunner runner_;
    std::unique_ptr<panelhost::IgcReplay> replay_;
    panelhost::StateMapper mapper_;
    uint64_t start_ms_ = 0;
    long frame_ = 0;
};

FlyingPanel *panel = nullptr;

void set_rate(benchmark::State &state)
{
    state.counters["flight_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / kFps, benchmark::Counter::kIsRate);
}

void BM_ReplayFrame(benchmark::State &state)
{
    for (auto _ : state) {
        panel->step();
        panel->frame(false);
    }
    set_rate(state);
}
BENCHMARK(BM_ReplayFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReplayFrameDrawn(benchmark::State &state)
{
    for (auto _ : state) {
        panel->step();
        panel->frame(true);
    }
    set_rate(state);
}
BENCHMARK(BM_ReplayFrameDrawn)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

using benchsupport::file_bytes;
using benchsupport::rewrite_plain;

void BM_StatusFilesFloor(benchmark::State &state)
{
    const std::string max_bytes = file_bytes("ROUTICA.MAX");
    const std::string target_bytes = file_bytes("ROUTICA.TGT");
    for (auto _ : state) {
        rewrite_plain("ROUTICA.MAX", max_bytes);
        rewrite_plain("ROUTICA.TGT", target_bytes);
    }
    set_rate(state);
}
BENCHMARK(BM_StatusFilesFloor)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Console output as usual, then the medians against the goals.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &reports) override
    {
        for (const Run &run : reports)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(reports);
    }

    void print_goals() const
    {
        const auto frame = medians_.find("BM_ReplayFrame"), floor = medians_.find("BM_StatusFilesFloor"),
                   drawn = medians_.find("BM_ReplayFrameDrawn");
        if (frame == medians_.end() || floor == medians_.end() || floor->second <= 0)
            return;
        const double speed = 1e6 / (frame->second * kFps);
        printf("\nreplay: %.1f us a frame, %.0fx real time (goal: 1000x or more); floor %.1f us (%.0fx), "
               "ratio %.2f (goal: 1.5 or less)\n",
               frame->second, speed, floor->second, 1e6 / (floor->second * kFps), frame->second / floor->second);
        if (drawn != medians_.end())
            printf("drawn every frame (a window): %.1f us a frame (%.0fx real time): drawing costs %.1f us\n",
                   drawn->second, 1e6 / (drawn->second * kFps), drawn->second - frame->second);
    }

private:
    std::map<std::string, double> medians_;
};

} // namespace

int main(int argc, char **argv)
{
    if (!std::filesystem::exists(kData + "/apf-bug554.igc")) {
        fprintf(stderr, "flight_replay_bench: real data not found in %s\n", kData.c_str());
        return 1;
    }
    char folder[] = "/tmp/flight_replay_bench.XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::copy_file(kData + "/euregio9.dat", std::string(folder) + "/ROUTICA.dat");
    std::filesystem::current_path(folder);
    if (platform_host_startup(BENCH_HOST_DATA_DIR, nullptr) != 0)
        return 1;
    int status = 0;
    {
        FlyingPanel flying;
        panel = &flying;
        std::vector<char *> args(argv, argv + argc);
        char interleave[] = "--benchmark_enable_random_interleaving=true";
        args.insert(args.begin() + 1, interleave);
        int arg_count = static_cast<int>(args.size());
        benchmark::Initialize(&arg_count, args.data());
        GoalReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.print_goals();
        benchmark::Shutdown();
        panel = nullptr;
    }
    platform_host_shutdown();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    return status;
}
