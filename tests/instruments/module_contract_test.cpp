// What the instrument modules ask of the host, watched through a real host
// that records every call.
#include <gtest/gtest.h>

#include "panel_host.h"

using panelhost::Host;
using panelhost::HostCall;

namespace {

std::vector<std::string> describe(const std::vector<HostCall> &calls)
{
    std::vector<std::string> out;
    for (const HostCall &c : calls) {
        std::string s = c.operation;
        if (c.variable != 0)
            s += " " + std::to_string(c.variable);
        if (c.operation == "mouse_list_install")
            s += " " + std::to_string(c.size.x) + "x" + std::to_string(c.size.y);
        out.push_back(s);
    }
    return out;
}

using Calls = std::vector<std::string>;

struct Lifecycle {
    const char *module;
    Calls install;
    Calls frame;
    Calls kill;
};

void PrintTo(const Lifecycle &l, std::ostream *os)
{
    *os << l.module;
}

class InstrumentLifecycle : public ::testing::TestWithParam<Lifecycle> {};

TEST_P(InstrumentLifecycle, MakesExactlyTheExpectedHostCalls)
{
    const Lifecycle &expected = GetParam();
    Host host(PANEL_MODULE_DIR);
    host.record_calls(true);
    panelhost::Gauge &g = host.load(expected.module);
    Calls with_generate = expected.install;
    with_generate.push_back("element_list_generate");
    EXPECT_EQ(describe(host.take_calls()), with_generate);

    host.frame();
    EXPECT_EQ(describe(host.take_calls()), expected.frame);

    host.kill(g);
    EXPECT_EQ(describe(host.take_calls()), expected.kill);

    // Installed again: the mouse list and the module variables are set up
    // anew, exactly as the first time.
    host.install(g);
    EXPECT_EQ(describe(host.take_calls()), expected.install);

    g.header().query();
    EXPECT_EQ(describe(host.take_calls()), Calls{"element_list_query"});
}

INSTANTIATE_TEST_SUITE_P(
    Instruments, InstrumentLifecycle,
    ::testing::Values(
        Lifecycle{"w27_vario",
                  {"element_list_install", "initialize_var 65", "element_list_initialize"},
                  {"element_list_update", "lookup_var 65", "element_list_plot"},
                  {"element_list_kill"}},
        Lifecycle{"w27_turn",
                  {"element_list_install", "mouse_list_install 255x255", "mouse_list_register", "initialize_var 70",
                   "initialize_var 364", "element_list_initialize"},
                  {"element_list_update", "lookup_var 70", "lookup_var 364", "element_list_plot"},
                  {"mouse_list_unregister", "element_list_kill"}},
        Lifecycle{"w27_airspeed",
                  {"element_list_install", "mouse_list_install 302x307", "mouse_list_register",
                   "element_list_initialize"},
                  {"element_list_update", "element_list_plot"},
                  {"mouse_list_unregister", "element_list_kill"}}),
    [](const auto &info) { return std::string(info.param.module); });

struct Header {
    const char *module;
    const char *name;
    int32_t version;
    int32_t default_width;
};

TEST(InstrumentHeaders, NameVersionAndSize)
{
    const Header rows[] = {{"w27_vario", "w27_vert_speeda", 610, 40},
                           {"w27_turn", "w27_zatac1", 610, 40},
                           {"w27_airspeed", "w27_speed", 610, 40}};
    Host host(PANEL_MODULE_DIR);
    for (const Header &r : rows) {
        const GAUGEHDR &h = host.load(r.module).header();
        EXPECT_STREQ(h.name, r.name);
        EXPECT_EQ(h.version, r.version);
        EXPECT_EQ(h.default_size.x, r.default_width);
        EXPECT_EQ(h.default_size.y, 0);
        EXPECT_EQ(h.mouse_list, nullptr);
        EXPECT_EQ(h.gauge_callback, nullptr);
    }
}

} // namespace
