// The panel layout file and the whole panel: placements, faults with their
// file and line, gauges found under panel points.
#include <gtest/gtest.h>

#include "panel_host.h"
#include "panel_layout.h"
#include "run_panelhost.h"

using namespace panelhost;

namespace {

std::string layout_fault(const std::string &text)
{
    try {
        parse_panel_layout(text, "p.panel");
    } catch (const LayoutError &e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(PanelLayout, ReadsSizeBackgroundPlacesAndComments)
{
    const PanelLayout l = parse_panel_layout("# a panel\r\n\npanel 800 600 10 20 30  # dark\n"
                                             "gauge w27_vario 5 6\n\tgauge tavo6 700 500 1.5\n",
                                             "p.panel");
    EXPECT_EQ(l.width, 800);
    EXPECT_EQ(l.height, 600);
    EXPECT_EQ(l.background, 0xFF0A141Eu);
    ASSERT_EQ(l.gauges.size(), 2u);
    EXPECT_EQ(l.gauges[0].module, "w27_vario");
    EXPECT_EQ(l.gauges[0].x, 5);
    EXPECT_EQ(l.gauges[0].y, 6);
    EXPECT_EQ(l.gauges[0].scale, 1.0);
    EXPECT_EQ(l.gauges[0].line, 4);
    EXPECT_EQ(l.gauges[1].scale, 1.5);
    EXPECT_EQ(l.gauges[1].line, 5);
    EXPECT_EQ(parse_panel_layout("panel 10 10", "q").background, 0xFF000000u);
}

TEST(PanelLayout, FaultsNameFileAndLine)
{
    const struct {
        const char *text;
        const char *fault;
    } rows[] = {
        {"", "p.panel:1: no 'panel' statement"},
        {"# only a comment\n", "p.panel:1: no 'panel' statement"},
        {"gauge w27_vario 0 0\n", "p.panel:1: 'gauge' before the 'panel' statement"},
        {"panel 100 100\npanel 100 100\n", "p.panel:2: a second 'panel' statement"},
        {"panel 100\n", "p.panel:1: usage: panel WIDTH HEIGHT [R G B]"},
        {"panel 100 100 1 2\n", "p.panel:1: usage: panel WIDTH HEIGHT [R G B]"},
        {"panel 100 1e2\n", "p.panel:1: height '1e2' is not a whole number"},
        {"panel 0 100\n", "p.panel:1: width '0' is out of range (1 to 16384)"},
        {"panel 100 100 1 2 256\n", "p.panel:1: blue '256' is out of range (0 to 255)"},
        {"panel 100 100\nwindow 3\n", "p.panel:2: unknown statement 'window'"},
        {"panel 100 100\ngauge w27_speed 0 0\n", "p.panel:2: unknown module 'w27_speed'"},
        {"panel 100 100\ngauge w27_vario 0\n", "p.panel:2: usage: gauge MODULE X Y [SCALE]"},
        {"panel 100 100\ngauge w27_vario 0 x5\n", "p.panel:2: y 'x5' is not a whole number"},
        {"panel 100 100\ngauge w27_vario 100 0\n", "p.panel:2: x '100' is out of range (0 to 99)"},
        {"panel 100 100\ngauge w27_vario -1 0\n", "p.panel:2: x '-1' is out of range (0 to 99)"},
        {"panel 100 100\ngauge w27_vario 0 99999999999\n", "p.panel:2: y '99999999999' is out of range (0 to 99)"},
        {"panel 100 100\ngauge w27_vario 0 0 0\n", "p.panel:2: scale '0' is out of range (above 0, up to 8)"},
        {"panel 100 100\ngauge w27_vario 0 0 two\n", "p.panel:2: scale 'two' is not a decimal number"},
        {"panel 100 100\ngauge w27_vario 0 0 nan\n", "p.panel:2: scale 'nan' is not a decimal number"},
        {"panel 100 100\ngauge tavo6 0 0\n\ngauge tavo6 50 50\n",
         "p.panel:4: gauge 'tavo6' is placed twice (first on line 2)"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(layout_fault(r.text), r.fault) << r.text;
}

TEST(PanelLayout, GaugesThatDoNotFitAreFaultsOfTheirLine)
{
    const struct {
        const char *text;
        const char *fault;
    } rows[] = {
        // The vario and the turn-and-slip are 255 x 255, the flashlight 48 x 22.
        {"panel 600 300\ngauge w27_vario 0 0\ngauge w27_turn 254 0\n",
         "p.panel:3: gauge 'w27_turn' overlaps gauge 'w27_vario' (line 2)"},
        {"panel 600 300\ngauge w27_vario 0 0\ngauge tavo6 100 100\n",
         "p.panel:3: gauge 'tavo6' overlaps gauge 'w27_vario' (line 2)"},
        {"panel 600 300\ngauge w27_vario 346 0\n",
         "p.panel:2: gauge 'w27_vario' (255 x 255 at 346, 0) reaches past the panel's 600 x 300"},
        {"panel 600 300\ngauge w27_vario 0 0 1.2\n",
         "p.panel:2: gauge 'w27_vario' (306 x 306 at 0, 0) reaches past the panel's 600 x 300"},
        {"panel 600 300\ngauge ./nothing_here.so 0 0\n", "p.panel:2: cannot load module './nothing_here.so': "},
    };
    for (const auto &r : rows) {
        Host host(PANEL_MODULE_DIR);
        std::string fault = "(accepted)";
        try {
            host.load_layout(parse_panel_layout(r.text, "p.panel"));
        } catch (const LayoutError &e) {
            fault = e.what();
        }
        EXPECT_EQ(fault.substr(0, std::string(r.fault).size()), r.fault) << r.text;
    }
}

TEST(PanelLayout, DefaultGliderPanelHoldsAllFiveGauges)
{
    EXPECT_EQ(std::filesystem::path(default_layout_path()),
              std::filesystem::path(PANEL_SOURCE_DIR) / "examples" / "glider.panel");
    Host host(PANEL_MODULE_DIR);
    host.load_layout(read_panel_layout(default_layout_path())); // no gauge off the panel or overlapping
    ASSERT_EQ(host.gauges().size(), 5u);
    for (const Panel::Placed &p : host.panel().placed()) {
        ASSERT_GT(p.size.width, 0) << p.gauge->name();
        const auto hit = host.panel().gauge_at(p.x + p.size.width / 2, p.y + p.size.height / 2);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->gauge, p.gauge);
    }
}

TEST(Panel, PlainLoadsGoSideBySideAndLayoutGaugesWhereTheySay)
{
    Host host(PANEL_MODULE_DIR);
    Gauge &vario = host.load("w27_vario");
    Gauge &light = host.load("tavo6");
    EXPECT_EQ(host.panel().width(), 255 + 48);
    EXPECT_EQ(host.panel().height(), 255);
    auto hit = host.panel().gauge_at(255 + 10, 12);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gauge, &light);
    EXPECT_EQ(hit->x, 10);
    EXPECT_EQ(hit->y, 12);
    EXPECT_FALSE(host.panel().gauge_at(255 + 10, 22)); // below the flashlight

    host.load_layout(parse_panel_layout("panel 700 400\ngauge tavo6 10 20 2\ngauge w27_vario 400 100\n", "p"));
    EXPECT_EQ(host.panel().width(), 700);
    hit = host.panel().gauge_at(10 + 95, 20 + 43);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gauge, &light);
    EXPECT_EQ(hit->x, 47);
    EXPECT_EQ(hit->y, 21);
    hit = host.panel().gauge_at(400, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gauge, &vario);
    EXPECT_EQ(hit->x, 0);
    EXPECT_FALSE(host.panel().gauge_at(10 + 96, 20));
    // A gauge the layout does not name goes right of the others.
    host.load("w27_turn");
    EXPECT_EQ(host.panel().placed().back().x, 655);
    EXPECT_EQ(host.panel().width(), 655 + 255);
}

TEST(PanelScript, PanelAndWholePictureCommands)
{
    testsupport::TempFolder folder;
    folder.write("two.panel", "panel 600 300 0 0 255\ngauge w27_turn 300 0\ngauge tavo6 0 0\n");
    folder.write("bad.panel", "panel 600 300\ngauge w27_turn 300 0\n\ngauge w27_vario 299 10\n");
    auto run = testsupport::run_panelhost("panel two.panel\nframe\npicture whole.png\nshow tavo6\n", folder);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "tavo6 0 static\ntavo6 1 icon 0\n");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "whole.png"));

    run = testsupport::run_panelhost("echo x\npanel bad.panel\necho never\n", folder);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "x\n");
    EXPECT_EQ(run.err, "script.txt:2: bad.panel:4: gauge 'w27_vario' overlaps gauge 'w27_turn' (line 2)\n");

    run = testsupport::run_panelhost("panel missing.panel\n", folder);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "script.txt:1: missing.panel:1: cannot open the panel layout\n");
    run = testsupport::run_panelhost("picture whole.png\n", folder);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "script.txt:1: the panel is empty: no gauge is loaded\n");
    run = testsupport::run_panelhost("load tavo6\npicture a b c\n", folder);
    EXPECT_EQ(run.err, "script.txt:2: too many arguments; usage: picture [NAME] FILE\n");
}

} // namespace

namespace {

TEST(PanelMouse, PressRepeatsOnlyToRepeatingRectanglesUntilReleased)
{
    // The navigator's up arrow repeats while held; its ON button does not.
    Host host(PANEL_MODULE_DIR);
    Gauge &nav = host.load("routica_nav");
    EXPECT_EQ(host.cursor_at(nav, 110, 275), 5); // a hand over the buttons
    EXPECT_EQ(host.cursor_at(nav, 5, 5), 0);
    EXPECT_EQ(host.press(nav, 5, 5), 0u); // nothing there
    host.repeat_held();
    host.release();

    const uint32_t up = host.press(nav, 110, 275);
    EXPECT_NE(up & MOUSE_REPEAT, 0u);
    const uint32_t on = host.mouse(nav, 100, 25, MOUSE_LEFT_SINGLE | MOUSE_REPEAT);
    EXPECT_EQ(on, 0u); // a repeat never reaches a rectangle that does not ask for it
    host.release();

    // Held on ON: the press switches the unit on, repeats do nothing more.
    host.frame();
    EXPECT_NE(host.press(nav, 100, 25), 0u);
    for (int i = 0; i < 5; ++i) {
        host.repeat_held();
        host.frame();
    }
    host.release();
    // After the release a repeat goes nowhere, and a killed gauge's
    // rectangles are no longer held.
    host.press(nav, 110, 275);
    host.kill(nav);
    host.repeat_held(); // must not reach the withdrawn list (the sanitizers watch)
    host.release();
    EXPECT_EQ(host.press(nav, 110, 275), 0u);
}

TEST(PanelCompose, ScaledGaugeAndOnlyChangedPartsRecomposed)
{
    Host host(PANEL_MODULE_DIR);
    host.load_layout(parse_panel_layout("panel 600 600 0 0 255\ngauge w27_turn 10 20 2\n", "p"));
    host.frame();
    Gauge &g = *host.find("w27_turn");
    const Framebuffer first = host.panel().compose();
    // A scale of 2 turns each gauge pixel into a 2 x 2 block (smoothly
    // filtered; inside a flat area the block is the pixel's colour).
    int flat = 0, matched = 0;
    for (int y = 1; y < g.drawn.height - 1; ++y)
        for (int x = 1; x < g.drawn.width - 1; ++x) {
            const uint32_t c = g.drawn.at(x, y);
            bool same = c >> 24 == 0xFF;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    same = same && g.drawn.at(x + dx, y + dy) == c;
            if (!same)
                continue;
            ++flat;
            matched += first.at(10 + 2 * x, 20 + 2 * y) == c && first.at(10 + 2 * x + 1, 20 + 2 * y + 1) == c;
        }
    EXPECT_GT(flat, 50);
    EXPECT_EQ(matched, flat);
    EXPECT_EQ(first.at(5, 5), 0xFF0000FFu);
    EXPECT_EQ(first.at(10 + 510, 20), 0xFF0000FFu); // right of the scaled gauge
    // The slip ball moves; the recomposed panel equals a panel composed
    // afresh.
    host.variables().set(69, 60);
    host.frame();
    const Framebuffer changed = host.panel().compose();
    EXPECT_NE(changed.pixels, first.pixels);
    host.panel().set_caching(false);
    EXPECT_EQ(host.panel().compose().pixels, changed.pixels);
}

} // namespace
