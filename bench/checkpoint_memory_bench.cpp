// What a long flight's checkpoints hold: 30 flight hours at one frame a
// second through the time machine, a recorder's picture list growing by a
// picture every two minutes, beside the budget of memory per flight hour
// (the floor a flight of any length is held to) and beside the list copied
// whole into every checkpoint (as the recorder once did).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "panel_host.h"
#include "picture_log.h"
#include "time_machine.h"

namespace {

using panelhost::TimeMachine;

constexpr uint64_t kStartMs = 1000;
constexpr double kHours = 30;
// A checkpoint's own state beside the picture list (module pages that
// changed, the host's snapshot, the flight's filters), in kB: the
// benchmark's argument. 48 kB is about what the five gauges make; 128 kB
// goes past the budget, which then holds it.

template <class Pictures> void fly(benchmark::State &state)
{
    double peak_mb_per_h = 0, at_7h5 = 0, at_15h = 0, at_30h = 0, checkpoints = 0;
    for (auto _ : state) {
        panelhost::Host host(BENCH_MODULE_DIR);
        uint64_t clock = kStartMs;
        Pictures pictures;
        TimeMachine machine(host, kStartMs, [&](uint64_t ms) { clock = ms; }, [](uint64_t) {});
        const size_t other_bytes = static_cast<size_t>(state.range(0)) << 10;
        machine.add_part([&] {
            size_t bytes = other_bytes;
            if constexpr (std::is_same_v<Pictures, panelhost::PictureLog>)
                bytes += pictures.newest_bytes();
            else
                for (const std::string &p : pictures)
                    bytes += sizeof p + p.size();
            return TimeMachine::SavedPart{[&pictures, saved = pictures] { pictures = saved; }, bytes};
        });
        const uint64_t end = kStartMs + static_cast<uint64_t>(kHours * 3.6e6);
        for (uint64_t t = kStartMs; t <= end; t += 1000) {
            clock = t;
            if ((t - kStartMs) % 120000 == 0) {
                const std::string path = "out/pictures/" + std::to_string(t) + "-arrival-some-turnpoint.png";
                if constexpr (std::is_same_v<Pictures, panelhost::PictureLog>)
                    pictures.add({path, static_cast<double>(t) / 1000});
                else
                    pictures.push_back(path);
            }
            machine.note_frame(t);
            if ((t - kStartMs) % 3600000 == 0 && t > kStartMs) {
                const double hours = static_cast<double>(t - kStartMs) / 3.6e6;
                const double mb = static_cast<double>(machine.checkpoint_bytes()) / 1e6;
                peak_mb_per_h = std::max(peak_mb_per_h, mb / std::max(1.0, hours));
                if (hours == 7 || hours == 8)
                    at_7h5 += mb / 2;
                if (hours == 15)
                    at_15h = mb;
                if (hours == 30)
                    at_30h = mb;
            }
        }
        checkpoints = static_cast<double>(machine.checkpoints());
    }
    state.counters["MB_at_7.5h"] = at_7h5;
    state.counters["MB_at_15h"] = at_15h;
    state.counters["MB_at_30h"] = at_30h;
    state.counters["peak_MB_per_flight_h"] = peak_mb_per_h;
    state.counters["floor_budget_MB_per_h"] = static_cast<double>(TimeMachine::kDefaultBytesPerHour) / 1e6;
    state.counters["checkpoints"] = checkpoints;
}

void BM_SharedPictureList(benchmark::State &state) { fly<panelhost::PictureLog>(state); }
void BM_CopiedPictureList(benchmark::State &state) { fly<std::vector<std::string>>(state); }

BENCHMARK(BM_SharedPictureList)->Arg(48)->Arg(128)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_CopiedPictureList)->Arg(48)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
