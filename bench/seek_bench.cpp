// seek_bench.cpp - seeking a five-hour flight through the whole panel, and
// what its checkpoints cost.
//
// The flight: apf-bug554.igc (2 h 49 min) flown twice in a row, the second
// time with its fixes 2 h 49 min 10 s later, cut at 5 h: 5 h of real
// soaring (the glider jumps back to the start once, at the seam). All five
// gauges fly it at 18 frames per flight second, the navigator on, as `fly`
// runs it, with the time machine taking a checkpoint every 5 s of flight.
//
// Benchmarks, each beside its floor in the same run:
//   - BM_FirstPass: the whole flight flown once, undrawn, with the time
//     machine taking every checkpoint from nothing (one iteration is the
//     whole flight; rate counter flight seconds per second, and the
//     checkpoint memory per flight hour as a counter), beside
//     BM_StatusFilesFloor (the status files' system calls alone, per frame:
//     the check that a file still holds its record, and the replaces the
//     flight makes, as many as it made);
//   - BM_Seek: a seek to a random moment of the flight once checkpoints
//     exist, drawn as it lands (p50 and p99 in ms as counters, wall and CPU
//     time; goal p99 <= 20 ms), headless and paced (BM_SeekPaced: the loop
//     paced as in the window, at 20x, with a presenter that shows frames,
//     as the window's), beside BM_RestoreFloor: putting back one checkpoint
//     alone;
//   - BM_SeekAheadPaced: in the paced loop, a seek from the start to the
//     end over time never flown (no checkpoint but the start's): its
//     quiet frames must fly at headless speed (goal: 1000x real time or
//     more), beside BM_StraightReplay: the flight flown straight, headless,
//     with no time machine.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "igc_replay.h"
#include "panel_host.h"
#include "platform_host.h"
#include "drive/frame_loop.h"
#include "state_mapper.h"
#include "status_file_floor.h"
#include "time_machine.h"

namespace {

constexpr double kFps = 18.0;
constexpr double kFlightS = 5 * 3600;
const std::string kData = BENCH_DATA_DIR;

// The five-hour log: the real one's fixes, then again shifted by its length
// and 10 s, up to kFlightS.
void write_five_hours(const std::string &from, const std::string &to)
{
    std::ifstream in(from);
    std::vector<std::string> head, fixes;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        (line.starts_with("B") ? fixes : head).push_back(line);
    }
    const auto seconds = [](const std::string &b) {
        return std::stoi(b.substr(1, 2)) * 3600 + std::stoi(b.substr(3, 2)) * 60 + std::stoi(b.substr(5, 2));
    };
    const int first = seconds(fixes.front()), length = seconds(fixes.back()) - first + 10;
    std::ofstream out(to);
    for (const std::string &h : head)
        if (!h.starts_with("G"))
            out << h << "\r\n";
    for (int copy = 0;; ++copy) {
        for (const std::string &b : fixes) {
            const int t = seconds(b) + copy * length;
            if (t - first > kFlightS)
                return;
            char time[16];
            std::snprintf(time, sizeof time, "%02d%02d%02d", t / 3600, t / 60 % 60, t % 60);
            out << 'B' << time << b.substr(7) << "\r\n";
        }
    }
}

constexpr double kFrames = kFlightS * kFps;
constexpr std::array<const char *, 2> kStatusFiles = {"ROUTICA.MAX", "ROUTICA.TGT"};

// The panel flying the flight as `fly` does, with its time machine.
class FlyingPanel {
public:
    explicit FlyingPanel(const std::string &log) : host_(BENCH_MODULE_DIR), loop_(host_)
    {
        std::ostringstream warnings;
        replay_ = std::make_unique<panelhost::IgcReplay>(panelhost::read_igc(log, warnings));
        for (const char *name : {"routica_nav", "w27_vario", "w27_turn", "w27_airspeed", "tavo6"})
            host_.load(name);
        loop_.add_frame_input([this](uint64_t clock_ms) {
            const double t = static_cast<double>(clock_ms - start_ms_) / 1000.0;
            if (const auto s = replay_->state_at(t))
                mapper_.apply(*s, t, host_.variables());
        });
        loop_.add_frame_observer([this](const panelhost::FrameInfo &frame) {
            if (machine_ && machine_on_)
                machine_->note_frame(frame.clock_ms);
            if (counting_)
                count_replaces();
        });
        start_ms_ = static_cast<uint64_t>(std::llround(replay_->start_time_of_day_s() * 1000));
        loop_.set_clock_ms(start_ms_);
        new_time_machine();
        panelhost::Gauge &nav = *host_.find("routica_nav");
        const PIXBOX on = host_.buttons(nav).at(0)->box;
        host_.press(nav, on.x + on.width / 2, on.y + on.height / 2);
        host_.release();
    }

    // Paced as the window paces, with a presenter that shows every frame
    // it is handed (as the window's does), or headless.
    void set_paced(bool paced)
    {
        loop_.set_paced(paced);
        loop_.pacer().set_speed(20);
        if (paced && shown_ == 0)
            shown_ = loop_.add_presenter([this](const panelhost::FrameInfo &) { ++shown_frames_; });
        else if (!paced && shown_ != 0) {
            loop_.remove_presenter(shown_);
            shown_ = 0;
        }
    }
    // Straight flying, no checkpoints taken.
    void use_time_machine(bool on) { machine_on_ = on; }
    void fly_straight()
    {
        machine_->seek(start_ms_);
        use_time_machine(false);
        last_frame_ = 0;
        fly_all();
        use_time_machine(true);
    }
    // From the start again, with no checkpoint but the start's.
    void restart()
    {
        machine_->seek(start_ms_);
        new_time_machine();
    }
    void fly_all() { fly_to(start_ms_ + static_cast<uint64_t>(kFlightS * 1000)); }
    void seek(double t_s)
    {
        machine_->seek(clock_ms(t_s));
        host_.draw();
    }
    void restore(double t_s) { machine_->restore(clock_ms(t_s)); }
    // How many times each status file was replaced while counting was on
    // (a replace puts a new file in place; a frame that keeps its record
    // leaves the file as it was).
    void count_status_replaces(bool on)
    {
        counting_ = on;
        replaced_ = {};
    }
    std::array<long, 2> status_replaces() const { return replaced_; }
    panelhost::TimeMachine &machine() { return *machine_; }

private:
    uint64_t clock_ms(double t_s) const { return start_ms_ + static_cast<uint64_t>(std::llround(t_s * 1000)); }
    void new_time_machine()
    {
        machine_.reset();
        machine_ = std::make_unique<panelhost::TimeMachine>(
            host_, loop_.clock_ms(), [this](uint64_t ms) { loop_.set_clock_ms(ms); },
            [this](uint64_t ms) { fly_to(ms); });
        machine_->add_part([this] {
            return panelhost::TimeMachine::SavedPart{[this, mapper = mapper_, last = last_frame_] {
                                                         mapper_ = mapper;
                                                         last_frame_ = last;
                                                     },
                                                     mapper_.memory_bytes()};
        });
    }
    // Undrawn frames on fly's grid after the last one, up to clock_ms;
    // quiet, as a seek flies them (no presenter that shows gets them).
    void fly_to(uint64_t clock_ms)
    {
        loop_.set_quiet(true);
        const long last = static_cast<long>(std::floor(static_cast<double>(clock_ms - start_ms_) / 1000.0 * kFps + 1e-9));
        for (long k = last_frame_ + 1; k <= last; ++k) {
            loop_.set_clock_ms(start_ms_ + static_cast<uint64_t>(std::llround(k / kFps * 1000)));
            last_frame_ = k;
            loop_.frame(false);
        }
        loop_.set_quiet(false);
        loop_.set_clock_ms(clock_ms);
    }

    void count_replaces()
    {
        for (size_t i = 0; i < kStatusFiles.size(); ++i) {
            struct stat now {};
            if (lstat(kStatusFiles[i], &now) != 0)
                continue;
            if (now.st_ino != seen_[i].st_ino || now.st_mtim.tv_nsec != seen_[i].st_mtim.tv_nsec ||
                now.st_mtim.tv_sec != seen_[i].st_mtim.tv_sec)
                ++replaced_[i];
            seen_[i] = now;
        }
    }

    panelhost::Host host_;
    panelhost::FrameLoop loop_;
    std::unique_ptr<panelhost::IgcReplay> replay_;
    panelhost::StateMapper mapper_;
    std::unique_ptr<panelhost::TimeMachine> machine_;
    uint64_t start_ms_ = 0;
    long last_frame_ = 0;
    bool counting_ = false;
    bool machine_on_ = true;
    int shown_ = 0;
    long shown_frames_ = 0;
    std::array<long, 2> replaced_{};
    std::array<struct stat, 2> seen_{};
};

FlyingPanel *panel = nullptr;

void BM_FirstPass(benchmark::State &state)
{
    size_t bytes = 0, checkpoints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        panel->restart();
        state.ResumeTiming();
        panel->fly_all();
        bytes = panel->machine().checkpoint_bytes();
        checkpoints = panel->machine().checkpoints();
    }
    state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["flight_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFlightS, benchmark::Counter::kIsRate);
    state.counters["checkpoints"] = static_cast<double>(checkpoints);
    state.counters["MB_per_flight_h"] = static_cast<double>(bytes) / 1e6 / (kFlightS / 3600);
}
BENCHMARK(BM_FirstPass)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_StatusFilesFloor(benchmark::State &state)
{
    // The flight once more, untimed, to count the replaces it makes; the
    // floor then makes the same share of replaces, spread evenly, and
    // checks the file held on every other frame.
    static const std::array<long, 2> replaces = [] {
        panel->restart();
        panel->count_status_replaces(true);
        panel->fly_all();
        const std::array<long, 2> counted = panel->status_replaces();
        panel->count_status_replaces(false);
        return counted;
    }();
    std::array<std::string, 2> bytes;
    for (size_t i = 0; i < kStatusFiles.size(); ++i)
        bytes[i] = benchsupport::file_bytes(kStatusFiles[i]);
    long frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < kStatusFiles.size(); ++i) {
            const long total = static_cast<long>(kFrames);
            // Frame `frame` of the flight replaces when the running share
            // of replaces steps up.
            const long f = frame % total;
            if ((f + 1) * replaces[i] / total != f * replaces[i] / total)
                benchsupport::replace_checked(kStatusFiles[i], bytes[i]);
            else
                benchsupport::check_held(kStatusFiles[i]);
        }
        ++frame;
    }
    state.counters["flight_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / kFps, benchmark::Counter::kIsRate);
    state.counters["max_replaces"] = static_cast<double>(replaces[0]);
    state.counters["tgt_replaces"] = static_cast<double>(replaces[1]);
}
BENCHMARK(BM_StatusFilesFloor)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The thread's CPU time (user and system), in ms.
double thread_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Per-iteration times of a timed action at random moments, as p50 and p99:
// wall time, and the thread's CPU time (on a shared machine the wall time
// also holds the waits for a core).
template <typename Action>
void timed_at_random(benchmark::State &state, Action action)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> moment(0, kFlightS);
    std::vector<double> ms, cpu_ms;
    for (auto _ : state) {
        const double t = moment(random);
        const auto begin = std::chrono::steady_clock::now();
        const double cpu_begin = thread_cpu_ms();
        action(t);
        cpu_ms.push_back(thread_cpu_ms() - cpu_begin);
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    }
    const auto percentiles = [&](std::vector<double> &v, const std::string &prefix) {
        std::sort(v.begin(), v.end());
        if (v.empty())
            return;
        state.counters[prefix + "p50_ms"] = v[v.size() / 2];
        state.counters[prefix + "p99_ms"] = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    };
    percentiles(ms, "");
    percentiles(cpu_ms, "cpu_");
}

void BM_Seek(benchmark::State &state)
{
    timed_at_random(state, [](double t) { panel->seek(t); });
}
BENCHMARK(BM_Seek)->Unit(benchmark::kMillisecond)->Iterations(500)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_SeekPaced(benchmark::State &state)
{
    panel->set_paced(true);
    timed_at_random(state, [](double t) { panel->seek(t); });
    panel->set_paced(false);
}
BENCHMARK(BM_SeekPaced)->Unit(benchmark::kMillisecond)->Iterations(500)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_SeekAheadPaced(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        panel->restart();
        panel->set_paced(true);
        state.ResumeTiming();
        panel->seek(kFlightS);
        state.PauseTiming();
        panel->set_paced(false);
        state.ResumeTiming();
    }
    state.counters["flight_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFlightS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SeekAheadPaced)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_StraightReplay(benchmark::State &state)
{
    for (auto _ : state)
        panel->fly_straight();
    state.counters["flight_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFlightS, benchmark::Counter::kIsRate);
    // The checkpoints again for the benchmarks that seek.
    panel->restart();
    panel->fly_all();
}
BENCHMARK(BM_StraightReplay)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_RestoreFloor(benchmark::State &state)
{
    timed_at_random(state, [](double t) { panel->restore(t); });
}
BENCHMARK(BM_RestoreFloor)->Unit(benchmark::kMillisecond)->Iterations(500)->Repetitions(3)->ReportAggregatesOnly(true);

// Console output as usual, then the medians against the goals.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &reports) override
    {
        for (const Run &run : reports)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                for (const auto &[name, counter] : run.counters)
                    counters_[run.run_name.function_name + "." + name] = counter.value;
        ConsoleReporter::ReportRuns(reports);
    }

    void print_goals() const
    {
        const auto get = [&](const std::string &key) {
            const auto it = counters_.find(key);
            return it == counters_.end() ? 0.0 : it->second;
        };
        const double frame_us = get("BM_FirstPass.us_per_frame") * 1e6;
        const double floor_us = 1e6 / (get("BM_StatusFilesFloor.flight_s_per_s") * kFps);
        printf("\nfirst pass with checkpoints: %.1f us a frame, %.0fx real time (goal: 1000x or more); "
               "floor %.1f us, ratio %.2f (goal: 1.5 or less)\n",
               frame_us, 1e6 / (frame_us * kFps), floor_us, frame_us / floor_us);
        printf("checkpoints: %.0f for 5 h, %.1f MB a flight hour (goal: 50 MB or less)\n",
               get("BM_FirstPass.checkpoints"), get("BM_FirstPass.MB_per_flight_h"));
        printf("seek: p50 %.2f ms, p99 %.2f ms wall; p50 %.2f ms, p99 %.2f ms CPU (goal: p99 20 ms or less)\n"
               "floor (one restore): p50 %.3f ms, p99 %.3f ms wall; p50 %.3f ms, p99 %.3f ms CPU\n",
               get("BM_Seek.p50_ms"), get("BM_Seek.p99_ms"), get("BM_Seek.cpu_p50_ms"), get("BM_Seek.cpu_p99_ms"),
               get("BM_RestoreFloor.p50_ms"), get("BM_RestoreFloor.p99_ms"), get("BM_RestoreFloor.cpu_p50_ms"),
               get("BM_RestoreFloor.cpu_p99_ms"));
        printf("seek paced: p50 %.2f ms, p99 %.2f ms wall; p50 %.2f ms, p99 %.2f ms CPU (goal: p99 20 ms or less)\n",
               get("BM_SeekPaced.p50_ms"), get("BM_SeekPaced.p99_ms"), get("BM_SeekPaced.cpu_p50_ms"),
               get("BM_SeekPaced.cpu_p99_ms"));
        printf("seek ahead over unflown time, paced: %.0fx real time (goal: 1000x or more); "
               "floor (straight headless replay): %.0fx real time\n",
               get("BM_SeekAheadPaced.flight_s_per_s"), get("BM_StraightReplay.flight_s_per_s"));
    }

private:
    std::map<std::string, double> counters_;
};

} // namespace

int main(int argc, char **argv)
{
    const std::string source = kData + "/apf-bug554.igc";
    if (!std::filesystem::exists(source) || !std::filesystem::exists(kData + "/euregio9.dat")) {
        fprintf(stderr, "seek_bench: real data not found in %s\n", kData.c_str());
        return 1;
    }
    char folder[] = "/tmp/seek_bench.XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::copy_file(kData + "/euregio9.dat", std::string(folder) + "/ROUTICA.dat");
    std::filesystem::current_path(folder);
    write_five_hours(source, "five-hours.igc");
    if (platform_host_startup(BENCH_HOST_DATA_DIR, nullptr) != 0)
        return 1;
    {
        FlyingPanel flying("five-hours.igc");
        panel = &flying;
        // Checkpoints for the whole flight before the seeks are measured,
        // whatever order the benchmarks run in.
        flying.fly_all();
        benchmark::Initialize(&argc, argv);
        GoalReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.print_goals();
        benchmark::Shutdown();
        panel = nullptr;
    }
    platform_host_shutdown();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    return 0;
}
