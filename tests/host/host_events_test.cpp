// Host events and the flashlight switch variable, on a real host.
#include <gtest/gtest.h>

#include <cmath>

#include "panel_host.h"

namespace {

TEST(HostEvents, FlashlightEventTogglesVariable364)
{
    panelhost::Host host(PANEL_MODULE_DIR);
    const struct {
        double before;
        double after;
    } rows[] = {{1, 0}, {0, 1}, {-1, 0}, {0.5, 0}, {NAN, 0}};
    for (const auto &r : rows) {
        host.variables().set(364, r.before);
        host.trigger_key_event(66241, 0);
        EXPECT_EQ(host.variables().get(364), r.after) << r.before;
    }
    host.trigger_key_event(12345, 7);
    EXPECT_EQ(host.variables().get(364), 0.0) << "other events leave 364 alone";
    const auto events = host.events().take();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events.back().id, 12345u);
    EXPECT_EQ(events.back().value, 7u);
    EXPECT_TRUE(host.events().take().empty()) << "taken events are gone";
}

} // namespace
