// The real-time frame loop woken from another thread, as a live feed's
// reader does when a packet comes: the frame showing it runs then instead
// of on its tick, never closer than half a tick to the frame before, and
// the ticks follow on from it. Bounds are loose: only a frame on the wrong
// side of a wake or a tick fails, not a slow machine.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "drive/frame_loop.h"
#include "panel_host.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(FrameLoopWake, FramesFollowWakesNoSoonerThanHalfATick)
{
    panelhost::Host host(PANEL_MODULE_DIR);
    panelhost::FrameLoop loop(host);
    std::vector<Clock::time_point> frames;
    loop.add_frame_input([&frames](uint64_t) { frames.push_back(Clock::now()); });
    const auto start = Clock::now();
    // Ticks 2 s apart. A wake 0.2 s in: the frame waits until half a tick
    // after the start. A wake 0.4 s after that early frame waits for the
    // next tick, a whole period on (a feed faster than the frame rate
    // never runs frames faster). A wake 1.3 s after that tick frame runs
    // one at once.
    std::thread feed([&] {
        std::this_thread::sleep_until(start + 200ms);
        loop.wake();
        std::this_thread::sleep_until(start + 1400ms);
        loop.wake();
        std::this_thread::sleep_until(start + 4300ms);
        loop.wake();
    });
    EXPECT_TRUE(loop.run_real_time(6.0, 0.5));
    feed.join();

    ASSERT_GE(frames.size(), 4u);
    EXPECT_GE(frames[0] - start, 1000ms) << "a frame ran within half a tick of the last";
    EXPECT_LT(frames[0] - start, 1900ms) << "the woken frame waited for its tick";
    EXPECT_GE(frames[1] - frames[0], 1900ms) << "two woken frames ran less than a period apart";
    EXPECT_GE(frames[2] - start, 4300ms) << "a frame ran before its tick without a wake";
    EXPECT_LT(frames[2] - frames[1], 1900ms) << "the wake after a tick frame waited for the next tick";
    EXPECT_GE(frames[3] - frames[2], 1900ms) << "the ticks did not follow on from the woken frame";
}

} // namespace
