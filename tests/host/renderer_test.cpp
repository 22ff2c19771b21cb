// What the host draws: the instruments' pictures placed and turned by the
// values of the last update.
#include <gtest/gtest.h>

#include <cmath>

#include "element_state.h"
#include "panel_host.h"

namespace {

// The needle textures are light grey or white; the dials around them are
// near-black.
bool light(uint32_t argb)
{
    return ((argb >> 16) & 0xFF) > 150 && ((argb >> 8) & 0xFF) > 150 && (argb & 0xFF) > 150;
}

TEST(Renderer, VarioNeedleTurnsCounterClockwiseForPositiveRotation)
{
    panelhost::Host host(PANEL_MODULE_DIR);
    panelhost::Gauge &g = host.load("w27_vario");
    const struct {
        const char *reading;
        double value;
        int x, y; // a point on the needle, clear of the scale marks
    } rows[] = {
        {"zero: pointing left", 0, 50, 127},
        {"climb 6: 110 degrees clockwise, up and right of 12 o'clock", 1536, 155, 54},
        {"sink 6: 110 degrees counter-clockwise", -1536, 155, 200},
    };
    for (const auto &r : rows) {
        host.variables().set(65, r.value);
        host.frame();
        ASSERT_EQ(g.drawn.width, 255);
        ASSERT_EQ(g.drawn.height, 255);
        EXPECT_TRUE(light(g.drawn.at(r.x, r.y))) << r.reading;
        // The cover hides the needle's root over the hub.
        EXPECT_FALSE(light(g.drawn.at(127, 127))) << r.reading;
    }
}

TEST(Renderer, SlipBallMovesByItsOffsets)
{
    panelhost::Host host(PANEL_MODULE_DIR);
    panelhost::Gauge &g = host.load("w27_turn");
    host.frame();
    const uint32_t ball_centre_at_rest = g.drawn.at(114 + 20, 180 + 20);
    host.variables().set(69, 100); // 66.4 right, 4 up
    host.frame();
    EXPECT_EQ(g.drawn.at(114 + 66 + 20, 180 - 4 + 20), ball_centre_at_rest);
    EXPECT_NE(g.drawn.at(114 + 20, 180 + 20), ball_centre_at_rest);
    // Offsets that are not numbers draw the ball at rest.
    host.variables().set(69, NAN);
    host.frame();
    EXPECT_EQ(g.drawn.at(114 + 20, 180 + 20), ball_centre_at_rest);
}

TEST(Renderer, AirspeedNeedleTurnsAtMostSixDegreesPerUpdate)
{
    panelhost::Host host(PANEL_MODULE_DIR);
    panelhost::Gauge &g = host.load("w27_airspeed");
    // From 0 to 400 km/h the needle turns about 721 degrees: at 6 degrees an
    // update it needs at least 121 updates.
    host.variables().set(61, 250);
    const ELEMENT_HEADER *needle = g.root()->children[0];
    double previous = needle->host_state->needle_deg;
    int updates = 0;
    while (updates < 200) {
        host.frame();
        ++updates;
        const double now = needle->host_state->needle_deg;
        ASSERT_LE(now - previous, 6.0 + 1e-9);
        if (now == previous)
            break;
        previous = now;
    }
    EXPECT_GE(updates, 121);
    EXPECT_NEAR(previous - 180.0, 721.0, 1.0);
}

} // namespace
