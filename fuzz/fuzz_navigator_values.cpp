// Fuzz target: whatever the host variables deliver. The bytes are a
// program of steps against the navigator with a fixed waypoint file: set
// one of the variables the navigator reads to an awkward number (NaN, the
// infinities, -0, the largest and smallest doubles, any bit pattern),
// press a button, move the clock and run a frame, or regenerate the gauge.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "buttons.h"
#include "gauge_skeleton.h"
#include "navigator_rig.h"

namespace {

// Reads the program's bytes; past the end every byte reads 0.
class Steps {
public:
    Steps(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint64_t bytes(int count)
    {
        uint64_t v = 0;
        for (int i = 0; i < count; ++i)
            v = v << 8 | byte();
        return v;
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

// The variables the navigator reads, and two it has no business with.
constexpr int32_t kVariables[] = {61, 73, 65, 71, 72, 343, 344, 335, 1, 364};

double awkward_number(Steps &steps)
{
    using limits = std::numeric_limits<double>;
    switch (steps.byte() % 12) {
    case 0: return limits::quiet_NaN();
    case 1: return limits::infinity();
    case 2: return -limits::infinity();
    case 3: return -0.0;
    case 4: return limits::max();
    case 5: return -limits::max();
    case 6: return limits::denorm_min();
    case 7: return limits::min();
    case 8: {
        const uint64_t bits = steps.bytes(8);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    case 9: return static_cast<double>(static_cast<int8_t>(steps.byte()));
    case 10: return static_cast<double>(static_cast<int32_t>(steps.bytes(4)));
    default: return std::ldexp(static_cast<double>(static_cast<int16_t>(steps.bytes(2))), static_cast<int8_t>(steps.byte()));
    }
}

int32_t (*const kButtons[])(PIXPOINT *, uint32_t) = {press_on, press_go, press_up, press_down, press_left, press_right};
constexpr int kMaxSteps = 512;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzzsupport::NavigatorRig bench(fuzzsupport::file_bytes(NAVIGATOR_FUZZ_DATABASE));
    bench.start();
    Steps steps(data, size);
    uint64_t clock_ms = 0;
    PIXPOINT click = {0, 0};
    for (int step = 0; step < kMaxSteps && steps.more(); ++step) {
        switch (steps.byte() % 5) {
        case 0: {
            const int32_t id = kVariables[steps.byte() % std::size(kVariables)];
            bench.panel.vars[id] = awkward_number(steps);
            break;
        }
        case 1: {
            PIXPOINT point = {static_cast<int32_t>(steps.bytes(4)), 0};
            kButtons[steps.byte() % std::size(kButtons)](steps.byte() & 1 ? &point : &click, MOUSE_LEFT_SINGLE);
            break;
        }
        case 2:
            clock_ms += steps.byte() * 250u;
            bench.frame(clock_ms);
            break;
        case 3:
            // Any jump of the clock, backwards across the 32-bit wrap included.
            clock_ms = steps.bytes(8);
            bench.frame(clock_ms);
            break;
        default:
            gauge_header.generate(0);
            break;
        }
    }
    bench.frame(clock_ms + 2000);
    bench.finish();
    return 0;
}
