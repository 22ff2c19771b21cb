#include "platform_clock.h"

#include <atomic>
#include <chrono>

namespace {

using steady = std::chrono::steady_clock;

// Real time is measured from the moment the clock last switched to it.
struct ClockState {
    std::atomic<bool> real_time{true};
    std::atomic<uint64_t> manual_ms{0};
    std::atomic<uint64_t> real_base_ms{0};
    std::atomic<int64_t> real_start_ns{steady::now().time_since_epoch().count()};
};

ClockState &state()
{
    static ClockState clock_state;
    return clock_state;
}

uint64_t real_elapsed_ms(const ClockState &s)
{
    const int64_t now_ns = steady::now().time_since_epoch().count();
    return static_cast<uint64_t>((now_ns - s.real_start_ns.load()) / 1000000);
}

} // namespace

extern "C" uint64_t platform_clock_ms(void)
{
    const ClockState &s = state();
    if (!s.real_time.load())
        return s.manual_ms.load();
    return s.real_base_ms.load() + real_elapsed_ms(s);
}

extern "C" void platform_clock_set_ms(uint64_t ms)
{
    ClockState &s = state();
    s.manual_ms.store(ms);
    s.real_time.store(false);
}

extern "C" void platform_clock_run_real_time(void)
{
    ClockState &s = state();
    const uint64_t current = platform_clock_ms();
    s.real_base_ms.store(current);
    s.real_start_ns.store(steady::now().time_since_epoch().count());
    s.real_time.store(true);
}
