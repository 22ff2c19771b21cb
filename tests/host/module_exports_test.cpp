// What every gauge module exports: its two descriptors and its bitmaps,
// each an 8-bit picture of the id and size its gauge draws with.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <tuple>

#include "bitmap.h"
#include "panel_host.h"

using panelhost::Host;

namespace {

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

TEST(GaugeModules, ExportOnlyTheirDescriptorsAndBitmapsOfTheRightSize)
{
    const Bitmaps rows[] = {
        {"w27_vario", {{0x1000, 255, 255}, {0x1003, 255, 255}, {0x2000, 255, 255}, {0x2003, 255, 255}}},
        {"w27_turn", {{0x1000, 255, 255}, {0x1003, 29, 29}, {0x2000, 255, 255}, {0x2003, 255, 255}}},
        {"w27_airspeed", {{0x1000, 302, 307}, {0x2000, 122, 7}}},
        {"tavo6", {{0x1000, 48, 22}, {0x1001, 48, 22}, {0x2000, 48, 22}}},
        {"routica_nav",
         {{0x1000, 315, 315}, {0x2000, 157, 17}, {0x2003, 157, 17}, {0x2006, 157, 17}, {0x2009, 157, 17},
          {0x200C, 157, 17},  {0x200F, 157, 17}, {0x2012, 157, 17}, {0x2015, 157, 17}, {0x2018, 157, 17},
          {0x201B, 157, 17},  {0x3000, 25, 17},  {0x3003, 25, 17},  {0x3006, 25, 17},  {0x4000, 33, 17},
          {0x4003, 33, 17},   {0x5000, 26, 17},  {0x5003, 26, 17},  {0x6000, 49, 27},  {0x6003, 49, 27}}},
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
