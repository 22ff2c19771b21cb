// Where the panel lands in a window of any size, and which panel pixel a
// window point falls on: the mapping the mouse relies on after a resize.
#include <gtest/gtest.h>

#include "window_fit.h"

namespace panelhost {
namespace {

// One panel size, one window area and the rectangle the panel should fill in it. The stream
// operator makes googletest print the case's name in a failure instead of raw bytes.
struct FitCase {
    const char *name;
    int panel_w, panel_h, area_w, area_h;
    WindowRect expected;
    friend std::ostream &operator<<(std::ostream &out, const FitCase &c) { return out << c.name; }
};

class FitPanel : public testing::TestWithParam<FitCase> {};

TEST_P(FitPanel, KeepsAspectAndCentres)
{
    const FitCase &c = GetParam();
    EXPECT_EQ(fit_panel(c.panel_w, c.panel_h, c.area_w, c.area_h), c.expected);
}

// The expected values fix the rounding. A 300 x 200 panel in 100 x 100 is limited by its width,
// its height of 66.7 becomes 67, and the 33 rows left over put 16 above. The 1000 x 10 panel in 5
// x 5 would be 0.05 high but keeps one row. An empty window or panel gives the default rectangle.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FitPanel,
    testing::Values(FitCase{"same_size", 1180, 320, 1180, 320, {0, 0, 1180, 320}},
                    FitCase{"double", 1180, 320, 2360, 640, {0, 0, 2360, 640}},
                    FitCase{"taller_window_bars_above_and_below", 1180, 320, 1180, 600, {0, 140, 1180, 320}},
                    FitCase{"wider_window_bars_left_and_right", 1180, 320, 2000, 320, {410, 0, 1180, 320}},
                    FitCase{"shrunk_with_rounding", 300, 200, 100, 100, {0, 16, 100, 67}},
                    FitCase{"tiny_window_keeps_a_pixel", 1000, 10, 5, 5, {0, 2, 5, 1}},
                    FitCase{"empty_window", 300, 200, 0, 100, {}},
                    FitCase{"empty_panel", 0, 200, 100, 100, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A window point and the panel pixel expected under it; std::nullopt stands for a point beside the
// shown panel.
struct PointCase {
    const char *name;
    WindowRect shown;
    double x, y;
    std::optional<PanelPoint> expected;
    friend std::ostream &operator<<(std::ostream &out, const PointCase &c) { return out << c.name; }
};

class WindowToPanel : public testing::TestWithParam<PointCase> {};

// A 100 x 50 panel, shown as given.
TEST_P(WindowToPanel, MapsThroughScaleAndBars)
{
    const PointCase &c = GetParam();
    EXPECT_EQ(window_to_panel(c.shown, 100, 50, c.x, c.y), c.expected);
}

// Points have fractions, and the pixel is found by rounding down after the bar is taken off and
// the scale undone. In "doubled_with_bar_above", y is (71.5 - 30) / 2 = 20.75, so row 20; in
// "halved", x is (15.5 - 10) * 2 = 11. At -0.5 the result must be no pixel rather than column 0,
// which plain truncation would give.
INSTANTIATE_TEST_SUITE_P(
    Points, WindowToPanel,
    testing::Values(PointCase{"one_to_one", {0, 0, 100, 50}, 10.5, 20.5, PanelPoint{10, 20}},
                    PointCase{"last_pixel", {0, 0, 100, 50}, 99.5, 49.5, PanelPoint{99, 49}},
                    PointCase{"right_of_panel", {0, 0, 100, 50}, 100.5, 10.5, std::nullopt},
                    PointCase{"doubled", {0, 0, 200, 100}, 21.5, 41.5, PanelPoint{10, 20}},
                    PointCase{"doubled_with_bar_above", {0, 30, 200, 100}, 21.5, 71.5, PanelPoint{10, 20}},
                    PointCase{"in_the_bar_above", {0, 30, 200, 100}, 21.5, 29.5, std::nullopt},
                    PointCase{"in_the_bar_below", {0, 30, 200, 100}, 21.5, 130.5, std::nullopt},
                    PointCase{"halved", {10, 0, 50, 25}, 15.5, 10.5, PanelPoint{11, 21}},
                    PointCase{"left_of_window", {0, 0, 100, 50}, -0.5, 10.5, std::nullopt},
                    PointCase{"nothing_shown", {0, 0, 0, 0}, 1, 1, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace panelhost
