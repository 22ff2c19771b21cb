// navigator_bench.cpp - the navigator's heavier data paths:
//   - the power-on load of a full 355-record "ROUTICA.dat";
//   - the distance list over 355 turn points;
//   - the per-frame status files, beside their floor: a plain loop that
//     rewrites two files of the same bytes with the same system calls
//     (open, pwrite, ftruncate, close). Their repetitions are interleaved;
//     the ratio of the two medians is printed at the end.
// Runs in a temporary folder; host variables come from a small fixed host.
#include "status_file_floor.h"
#include "module_imports.h"
#include "nav_solution.h"
#include "navigator_state.h"
#include "point_lists.h"
#include "status_files.h"
#include "waypoint_table.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ---- a host that serves a fixed position near Aachen ----------------------

void bench_initialize_var(MODULE_VAR *) {}

void bench_lookup_var(MODULE_VAR *var)
{
    switch (var->id) {
    case 71: var->value = (50 * 60 + 50.0) * 1852.175925953; break;   // 50:50N
    case 72: var->value = (6 * 60 + 20.0) * 13031248921.78; break;    // 6:20E
    case 73: var->value = 850; break;
    case 335: var->value = 2; break;
    default: var->value = 0; break;
    }
}

PANELS bench_panels = [] {
    PANELS p{};
    p.version = PANELS_VERSION;
    p.initialize_var = bench_initialize_var;
    p.lookup_var = bench_lookup_var;
    return p;
}();

// ---- a full waypoint file ------------------------------------------------

// 355 records in the real files' style (seconds form, CR LF), spread over
// about 200 x 200 km, every one a turn point, a third also landable, every
// other elevation in feet.
std::string full_waypoint_file()
{
    std::string file;
    char line[160];
    for (int i = 0; i < kMaxPoints; ++i) {
        const int lat_s = 49 * 3600 + 30 * 60 + (i * 7919) % (2 * 3600);
        const int lon_s = 5 * 3600 + 30 * 60 + (i * 104729) % (3 * 3600);
        snprintf(line, sizeof line, "%d,%02d:%02d:%02dN,%03d:%02d:%02dE,%d%s,%s,Point%07d,Comment %04d\r\n",
                 i + 1, lat_s / 3600, lat_s / 60 % 60, lat_s % 60, lon_s / 3600, lon_s / 60 % 60,
                 lon_s % 60, 100 + i * 3, i % 2 ? "F" : "M", i % 3 ? "T" : "TA", i * 7 % 1000003, i);
        file += line;
    }
    return file;
}

void power_on_load()
{
    reset_waypoint_tables();
    load_waypoint_database();
}

// ---- benchmarks ---------------------------------------------------------

void BM_LoadWaypointDatabase(benchmark::State &state)
{
    for (auto _ : state) {
        power_on_load();
        benchmark::DoNotOptimize(waypoints.point_count);
    }
    if (waypoints.point_count != kMaxPoints)
        state.SkipWithError("the file did not load 355 records");
}
BENCHMARK(BM_LoadWaypointDatabase)->Unit(benchmark::kMicrosecond);

void BM_BuildDistanceList(benchmark::State &state)
{
    power_on_load();
    navigator.page = 24;
    for (auto _ : state) {
        build_distance_list();
        benchmark::DoNotOptimize(waypoints.distance_count);
    }
    state.counters["listed"] = waypoints.distance_count;
}
BENCHMARK(BM_BuildDistanceList)->Unit(benchmark::kMicrosecond);

void prepare_status_frame()
{
    power_on_load();
    navigator.powered = 1;
    navigator.target = 17;
    navigator.stopwatch_running = 1;
    nav.latitude_min = 50 * 60 + 50.0;
    nav.longitude_min = 6 * 60 + 20.0;
    nav.track = 231.25;
    nav.ground_speed_kmh = 96.5;
}

// Every frame a new record (the track alternates), so that each frame
// replaces both files, as while the figures change: an unchanged record is
// not written at all.
constexpr double kTracks[2] = {231.25, 231.5};

void BM_WriteStatusFiles(benchmark::State &state)
{
    prepare_status_frame();
    size_t frame = 0;
    for (auto _ : state) {
        nav.track = kTracks[frame++ % 2];
        write_status_files();
    }
}
BENCHMARK(BM_WriteStatusFiles)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

using benchsupport::file_bytes;
using benchsupport::rewrite_plain;

// The two records each of the writer's frames alternates between.
struct AlternateRecords {
    std::string max[2], target[2];
    AlternateRecords()
    {
        prepare_status_frame();
        for (int i = 0; i < 2; ++i) {
            nav.track = kTracks[i];
            write_status_files();
            max[i] = file_bytes("ROUTICA.MAX");
            target[i] = file_bytes("ROUTICA.TGT");
        }
    }
};

void BM_StatusFilesFloor(benchmark::State &state)
{
    const AlternateRecords records;
    size_t frame = 0;
    for (auto _ : state) {
        const size_t i = frame++ % 2;
        rewrite_plain("ROUTICA.MAX", records.max[i]);
        rewrite_plain("ROUTICA.TGT", records.target[i]);
    }
}
BENCHMARK(BM_StatusFilesFloor)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

// The same bytes rewritten in place, as the files once were: the price of
// never letting a reader see a torn record is the floor's time over this.
void BM_StatusFilesInPlace(benchmark::State &state)
{
    const AlternateRecords records;
    size_t frame = 0;
    for (auto _ : state) {
        const size_t i = frame++ % 2;
        benchsupport::rewrite_in_place("ROUTICA.MAX", records.max[i]);
        benchsupport::rewrite_in_place("ROUTICA.TGT", records.target[i]);
    }
}

// Frames whose record the files already hold: nothing is written.
void BM_WriteUnchangedStatusFiles(benchmark::State &state)
{
    prepare_status_frame();
    for (auto _ : state)
        write_status_files();
}
BENCHMARK(BM_WriteUnchangedStatusFiles)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_StatusFilesInPlace)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

// Console output as usual, plus the medians of the status file pair.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &reports) override
    {
        for (const Run &run : reports) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
                cpu_medians_[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void print_ratio() const
    {
        const auto writer = medians_.find("BM_WriteStatusFiles");
        const auto floor = medians_.find("BM_StatusFilesFloor");
        if (writer == medians_.end() || floor == medians_.end() || floor->second <= 0)
            return;
        const double writer_cpu = cpu_medians_.at(writer->first);
        const double floor_cpu = cpu_medians_.at(floor->first);
        printf("\nwrite_status_files per frame (medians): real %.2f us against the floor's %.2f us, "
               "ratio %.3f; CPU %.2f us against %.2f us, ratio %.3f (goal: 1.1 or less)\n",
               writer->second, floor->second, writer->second / floor->second, writer_cpu, floor_cpu,
               writer_cpu / floor_cpu);
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> cpu_medians_;
};

} // namespace

int main(int argc, char **argv)
{
    ImportTable.panels.pointer = &bench_panels;

    char folder[] = "/tmp/navigator_bench.XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    {
        std::ofstream out("ROUTICA.dat", std::ios::binary);
        out << full_waypoint_file();
    }

    // The writer and its floor share the disk with whatever else runs:
    // their repetitions are interleaved by default so that both see the
    // same conditions (a flag given on the command line still wins).
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int arg_count = static_cast<int>(args.size());
    benchmark::Initialize(&arg_count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio();
    benchmark::Shutdown();

    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    return 0;
}
