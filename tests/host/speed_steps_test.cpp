// The replay's speed steps: the keys move through the powers of two from
// 1/4x to 256x, real time among them, from any speed --speed started at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/pacer.h"

namespace {

using panelhost::Pacer;

TEST(SpeedSteps, KeysStepThroughThePowersOfTwoAndRealTime)
{
    std::vector<std::string> up;
    for (double s = Pacer::kMinSpeed;; s = Pacer::faster(s)) {
        up.push_back(Pacer::speed_text(s));
        if (s >= Pacer::kMaxSpeed)
            break;
    }
    EXPECT_EQ(up, (std::vector<std::string>{"1/4x", "1/2x", "1x", "2x", "4x", "8x", "16x", "32x", "64x", "128x",
                                            "256x"}));
    struct Case {
        double from, faster, slower;
    } cases[] = {
        {20, 32, 16}, {1, 2, 0.5}, {0.3, 0.5, 0.25}, {0.25, 0.5, 0.25}, {256, 256, 128}, {200, 256, 128},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Pacer::faster(c.from), c.faster) << c.from;
        EXPECT_EQ(Pacer::slower(c.from), c.slower) << c.from;
    }
    EXPECT_EQ(Pacer::speed_text(20), "20x");
}

} // namespace
