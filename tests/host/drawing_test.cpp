// What the host draws, checked by geometry: where a needle's tip lands, where
// the slip ball and an icon's picture sit, a text centred in its box, the
// transparent surround, and pictures that do not change under the caches.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "element_state.h"
#include "needle_motion.h"
#include "panel_flag.h"
#include "panel_host.h"
#include "run_panelhost.h"

using namespace panelhost;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Runs frames until the needles have settled (they turn a few degrees a
// frame).
void settle(Host &host)
{
    for (int i = 0; i < 150; ++i)
        host.frame();
}

TEST(Drawing, NeedleTipLandsWhereItsAngleSays)
{
    Host host(PANEL_MODULE_DIR);
    Gauge &g = host.load("w27_airspeed");
    ELEMENT_HEADER *needle_element = g.root()->children[0];
    ASSERT_EQ(needle_element->kind, ELEMENT_KIND_NEEDLE);
    const auto &needle = *reinterpret_cast<ELEMENT_NEEDLE *>(needle_element);
    const Picture &picture = needle_element->host_state->pictures[0];
    // The needle's picture points right from its pivot: the tip is its
    // farthest opaque pixel.
    int far_end = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (Picture::opaque(picture.at(x, y)))
                far_end = std::max(far_end, x);
    const double length = far_end - needle_element->second_point.x;
    const double pivot_x = needle_element->position.x + 0.5, pivot_y = needle_element->position.y + 0.5;

    for (const double knots : {20.0, 30.0, 48.6, 75.0, 99.9}) {
        host.variables().set(61, knots < 60 ? knots + 40 : knots - 40); // somewhere else first
        settle(host);
        const Framebuffer elsewhere = g.drawn;
        host.variables().set(61, knots);
        settle(host);
        const double deg = needle_element->host_state->needle_deg;
        ASSERT_NEAR(deg, scale_direction_deg(needle, knots * 1.852), 0.5) << knots;
        const double ux = std::sin(deg * kPi / 180), uy = -std::cos(deg * kPi / 180);
        // Of the pixels the needle changed, the farthest along its
        // direction (within a narrow band about its axis) is the tip.
        double farthest = -1;
        int tip_x = 0, tip_y = 0;
        for (int y = 0; y < g.drawn.height; ++y)
            for (int x = 0; x < g.drawn.width; ++x) {
                if (g.drawn.at(x, y) == elsewhere.at(x, y))
                    continue;
                const double dx = x + 0.5 - pivot_x, dy = y + 0.5 - pivot_y;
                const double along = dx * ux + dy * uy, across = std::fabs(dx * uy - dy * ux);
                if (across < 3 && along > farthest)
                    farthest = along, tip_x = x, tip_y = y;
            }
        EXPECT_NEAR(tip_x + 0.5, pivot_x + length * ux, 2.0) << knots << " kt";
        EXPECT_NEAR(tip_y + 0.5, pivot_y + length * uy, 2.0) << knots << " kt";
    }
}

// How many of the picture's opaque pixels the gauge shows unchanged at x, y.
double share_shown(const Framebuffer &fb, const Picture &p, int x, int y)
{
    int opaque = 0, same = 0;
    for (int py = 0; py < p.height; ++py)
        for (int px = 0; px < p.width; ++px) {
            if (!Picture::opaque(p.at(px, py)))
                continue;
            ++opaque;
            const int fx = x + px, fy = y + py;
            if (fx >= 0 && fy >= 0 && fx < fb.width && fy < fb.height && fb.at(fx, fy) == p.at(px, py))
                ++same;
        }
    return opaque == 0 ? 0.0 : static_cast<double>(same) / opaque;
}

TEST(Drawing, SlipBallTopLeftAtItsOffsets)
{
    Host host(PANEL_MODULE_DIR);
    Gauge &g = host.load("w27_turn");
    const ELEMENT_HEADER *ball = nullptr;
    walk_elements(g.root(), [&](ELEMENT_HEADER *e) { ball = e->kind == ELEMENT_KIND_SLIDER ? e : ball; });
    ASSERT_NE(ball, nullptr);
    const Picture &picture = ball->host_state->pictures[0];
    // Slip 100 puts the ball 66.4 right and 4 up; whole pixels.
    const struct {
        double slip;
        int x, y;
    } rows[] = {{0, 0, 0}, {100, 66, -4}, {-100, -66, -4}, {50, 33, -2}, {NAN, 0, 0}};
    for (const auto &r : rows) {
        host.variables().set(69, r.slip);
        host.frame();
        // The glass tube's marks drawn over the ball hide a few of its pixels.
        EXPECT_GT(share_shown(g.drawn, picture, 114 + r.x, 180 + r.y), 0.9) << r.slip;
        EXPECT_LT(share_shown(g.drawn, picture, 114 + r.x + 12, 180 + r.y), 0.5) << r.slip;
    }
}

TEST(Drawing, IconShowsThePictureOfItsState)
{
    Host host(PANEL_MODULE_DIR);
    Gauge &g = host.load("tavo6");
    const ELEMENT_HEADER *icon = g.root()->children[0];
    ASSERT_EQ(icon->kind, ELEMENT_KIND_ICON);
    const auto &pictures = icon->host_state->pictures;
    ASSERT_EQ(pictures.size(), 2u);
    for (int round = 0; round < 3; ++round) {
        host.frame();
        const int shown = icon->host_state->picture;
        EXPECT_EQ(share_shown(g.drawn, pictures[static_cast<size_t>(shown)], icon->position.x, icon->position.y), 1.0);
        EXPECT_LT(share_shown(g.drawn, pictures[static_cast<size_t>(1 - shown)], icon->position.x, icon->position.y), 1.0);
        host.press(g, 10, 10); // the switch
        host.release();
    }
}

// The bitmap terminal face the host uses, and the outline face it falls
// back to.
class TextInBox : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override { setenv("PANELHOST_FONT", GetParam(), 1); }
    void TearDown() override { unsetenv("PANELHOST_FONT"); }
};

INSTANTIATE_TEST_SUITE_P(Fonts, TextInBox,
                         testing::Values("/usr/share/fonts/opentype/terminus/terminus-bold.otb",
                                         "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"));

TEST_P(TextInBox, TextCentredInItsBox)
{
    Host host(PANEL_MODULE_DIR);
    Gauge &g = host.load("routica_nav");
    host.press(g, 105, 30); // ON
    host.release();
    host.frame();
    host.frame();
    int checked = 0;
    walk_elements(g.root(), [&](ELEMENT_HEADER *e) {
        if (e->kind != ELEMENT_KIND_STRING || e->host_state->text.empty())
            return;
        const auto &str = *reinterpret_cast<ELEMENT_STRING *>(e);
        const uint32_t background = g.drawn.at(e->position.x, e->position.y);
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        for (int y = e->position.y; y < e->position.y + str.size.y; ++y)
            for (int x = e->position.x; x < e->position.x + str.size.x; ++x)
                if (g.drawn.at(x, y) != background)
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        const std::string &text = e->host_state->text;
        if (x1 < 0 || text.find_first_not_of(' ') == std::string::npos)
            return;
        // Leading and trailing blanks take their cells; a cell is
        // the box's share of a full line at most.
        const size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
        const double cell = static_cast<double>(x1 - x0 + 1) / static_cast<double>(last - first + 1);
        const double ink_centre = (x0 + x1 + 1) / 2.0 + (static_cast<double>(text.size() - 1 - last) - first) * cell / 2;
        EXPECT_NEAR(ink_centre, e->position.x + str.size.x / 2.0, cell / 2 + 1) << '"' << text << '"';
        EXPECT_NEAR((y0 + y1 + 1) / 2.0, e->position.y + str.size.y / 2.0, 4) << '"' << text << '"';
        ++checked;
    });
    EXPECT_GE(checked, 2);
}

// The host's NO DATA flag: over the gauges, kept on top when they draw
// again, in what the served pages are sent, and gone without a trace.
TEST(Drawing, NoDataFlagCoversThePanelUntilTakenDown)
{
    Host host(PANEL_MODULE_DIR);
    host.load("w27_airspeed");
    settle(host);
    const Framebuffer clear = host.panel().compose();
    host.panel().show_no_data_flag(true);
    const Framebuffer &flagged = host.panel().compose();
    const FlagBox box = no_data_flag_box(flagged.width, flagged.height);
    ASSERT_GT(box.width, 100);
    EXPECT_TRUE(host.panel().changed().intersects(box.x, box.y, box.width, box.height));
    EXPECT_EQ(flagged.at(box.x, box.y), 0xFF000000u);                     // its frame
    EXPECT_EQ(flagged.at(box.x + 5, box.y + box.height / 2), 0xFFC81E1Eu); // red
    int white = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            white += flagged.at(x, y) == 0xFFFFFFFFu;
    EXPECT_GT(white, 500) << "the letters";
    const std::vector<uint32_t> with_flag = flagged.pixels;
    // The gauge draws again under it: the flag stays on top.
    host.draw();
    EXPECT_EQ(host.panel().compose().pixels, with_flag);
    host.panel().show_no_data_flag(false);
    EXPECT_EQ(host.panel().compose().pixels, clear.pixels);
    EXPECT_TRUE(host.panel().changed().intersects(box.x, box.y, box.width, box.height));
}

TEST(Drawing, PureBlackIsTransparentOnThePanel)
{
    Host host(PANEL_MODULE_DIR);
    host.load_layout(parse_panel_layout("panel 400 300 10 200 30\ngauge w27_vario 20 30\n", "p"));
    host.frame();
    Gauge &g = *host.find("w27_vario");
    EXPECT_EQ(g.drawn.at(0, 0) >> 24, 0u); // the corner outside the round dial
    const Framebuffer &panel = host.panel().compose();
    EXPECT_EQ(panel.at(20, 30), 0xFF0AC81Eu);
    EXPECT_EQ(panel.at(5, 5), 0xFF0AC81Eu);
    EXPECT_EQ(panel.at(20 + 127, 30 + 5), g.drawn.at(127, 5)); // the dial itself
    EXPECT_EQ(g.drawn.at(127, 5) >> 24, 0xFFu);
}

std::string file_bytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(Drawing, CachesDoNotChangeAnyPicture)
{
    // A flight past several pictures: needles and ball swinging, the
    // navigator switched on and paged, texts changing, the flashlight
    // switched; the whole panel and single gauges pictured along the way.
    std::ostringstream script;
    script << "panel " << PANEL_SOURCE_DIR << "/examples/glider.panel\n"
           << "clock 5000\nvar 71 5654693.1\nvar 72 4886718345667\nvar 73 600\nvar 335 2\n"
           << "frame\npicture p0.png\nclick routica_nav 105 30\n";
    for (int i = 1; i <= 12; ++i) {
        script << "advance 700\n"
               << "var 61 " << 40 + 11 * i << "\nvar 65 " << (i % 2 ? 300 * i : -150 * i) << "\nvar 69 "
               << (i * 37 % 200) - 100 << "\nvar 70 " << (i % 5) - 2 << "\nvar 71 " << 5654693.1 + 300 * i << '\n'
               << "frame " << 1 + i % 3 << '\n'
               << (i % 4 == 0 ? "click routica_nav 265 275\n" : "") << (i == 7 ? "click tavo6 10 10\n" : "")
               << (i % 3 == 0 ? "hold routica_nav 110 275 4\n" : "") << "picture p" << i << ".png\n"
               << "picture w27_vario v" << i << ".png\n";
    }
    testsupport::TempFolder with, without;
    for (const auto *folder : {&with, &without})
        folder->write("ROUTICA.dat", file_bytes(PANEL_SOURCE_DIR "/examples/ROUTICA.dat"));
    const auto cached = testsupport::run_panelhost(script.str(), with);
    const auto uncached = testsupport::run_panelhost(script.str(), without, {"PANELHOST_DRAWING_CACHES=0"});
    ASSERT_EQ(cached.exit_code, 0) << cached.err;
    ASSERT_EQ(uncached.exit_code, 0) << uncached.err;
    for (int i = 0; i <= 12; ++i)
        for (const std::string name : {"p", "v"}) {
            if (name == "v" && i == 0)
                continue;
            const std::string file = name + std::to_string(i) + ".png";
            const std::string a = file_bytes(with.path() / file), b = file_bytes(without.path() / file);
            EXPECT_FALSE(a.empty()) << file;
            EXPECT_TRUE(a == b) << file << " differs with the caches";
        }
}

} // namespace
