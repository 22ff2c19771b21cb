// What the instrument modules ask of the host, watched through a real host
// that records every call, and what they export.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>

#include "bitmap.h"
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

// The dynamic symbols a module defines, read with nm.
std::set<std::string> exported_symbols(const std::string &module)
{
    std::set<std::string> out;
    const std::string command = "nm -D --defined-only " + std::string(PANEL_MODULE_DIR) + "/" + module + ".so";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    char line[512];
    while (pipe && fgets(line, sizeof line, pipe.get())) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        const auto space = s.find_last_of(' ');
        const std::string type = s.size() > 17 ? s.substr(17, 1) : "";
        // Sanitizer builds add their own runtime hooks; only data and code
        // symbols of the module's own count.
        const std::string name = s.substr(space + 1);
        if ((type == "D" || type == "R" || type == "T" || type == "B") && name.rfind("__", 0) != 0)
            out.insert(name);
    }
    return out;
}

struct Bitmaps {
    const char *module;
    std::vector<std::tuple<int, int, int>> pictures; // id, width, height
};

TEST(InstrumentModules, ExportOnlyTheirDescriptorsAndBitmapsOfTheRightSize)
{
    const Bitmaps rows[] = {
        {"w27_vario", {{0x1000, 255, 255}, {0x1003, 255, 255}, {0x2000, 255, 255}, {0x2003, 255, 255}}},
        {"w27_turn", {{0x1000, 255, 255}, {0x1003, 29, 29}, {0x2000, 255, 255}, {0x2003, 255, 255}}},
        {"w27_airspeed", {{0x1000, 302, 307}, {0x2000, 122, 7}}},
    };
    Host host(PANEL_MODULE_DIR);
    for (const Bitmaps &r : rows) {
        std::set<std::string> expected{"Linkage", "ImportTable"};
        for (const auto &[id, w, h] : r.pictures) {
            char symbol[32];
            std::snprintf(symbol, sizeof symbol, "bitmap_0x%04X", static_cast<unsigned>(id));
            expected.insert(symbol);
        }
        EXPECT_EQ(exported_symbols(r.module), expected) << r.module;

        const panelhost::Gauge &g = host.load(r.module);
        for (const auto &[id, w, h] : r.pictures) {
            const PANEL_BITMAP_RESOURCE *res = g.module->bitmap(id);
            ASSERT_NE(res, nullptr);
            EXPECT_EQ(res->id, id);
            std::string error;
            const auto picture = panelhost::decode_bmp(res->bytes, res->byte_count, error);
            ASSERT_TRUE(picture.has_value()) << error;
            EXPECT_EQ(picture->width, w) << r.module << " bitmap " << id;
            EXPECT_EQ(picture->height, h) << r.module << " bitmap " << id;
            EXPECT_EQ(res->bytes[28], 8) << "8 bits per pixel";
        }
    }
}

} // namespace
