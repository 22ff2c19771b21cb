// The host's own pieces: needle motion, icons, pictures, variables and
// events.
#include <gtest/gtest.h>

#include <cmath>

#include "bitmap.h"
#include "element_state.h"
#include "host_variables.h"
#include "needle_motion.h"
#include "value_format.h"

using namespace panelhost;

namespace {

TEST(NeedleMotion, DirectionIsClockwiseFromTwelve)
{
    const PIXPOINT pivot{150, 150};
    EXPECT_DOUBLE_EQ(direction_deg(pivot, {150, 10}), 0.0);
    EXPECT_DOUBLE_EQ(direction_deg(pivot, {290, 150}), 90.0);
    EXPECT_DOUBLE_EQ(direction_deg(pivot, {150, 290}), 180.0);
    EXPECT_DOUBLE_EQ(direction_deg(pivot, {10, 150}), 270.0);
}

// A needle that goes round twice: 0 at 6 o'clock, 100 at 12, 200 at 6
// again, 300 at 12 and 400 at 6 once more.
const NEEDLE_SCALE_POINT kTwoTurns[] = {
    {{100, 200}, 0, 0},   {{0, 100}, 50, 0},   {{100, 0}, 100, 0},
    {{100, 200}, 200, 0}, {{100, 0}, 300, 0},  {{100, 200}, 400, 0},
};

ELEMENT_NEEDLE two_turn_needle()
{
    ELEMENT_NEEDLE n{};
    n.header.kind = ELEMENT_KIND_NEEDLE;
    n.header.position = {100, 100};
    n.scale_points = kTwoTurns;
    n.scale_point_count = 6;
    n.max_degrees_per_update = 6;
    return n;
}

TEST(NeedleMotion, ScaleDirectionsGrowByWholeTurns)
{
    const ELEMENT_NEEDLE n = two_turn_needle();
    const struct {
        double value;
        double deg;
    } rows[] = {{-10, 180}, {0, 180}, {25, 225}, {50, 270}, {100, 360}, {150, 450},
                {200, 540}, {250, 630}, {300, 720}, {400, 900}, {999, 900}, {NAN, 180}};
    for (const auto &r : rows)
        EXPECT_DOUBLE_EQ(scale_direction_deg(n, r.value), r.deg) << r.value;
}

TEST(NeedleMotion, TurnsAtMostTheLargestTurnPerUpdate)
{
    EXPECT_DOUBLE_EQ(turn_towards(180, 900, 6), 186);
    EXPECT_DOUBLE_EQ(turn_towards(900, 180, 6), 894);
    EXPECT_DOUBLE_EQ(turn_towards(180, 183, 6), 183);
    EXPECT_DOUBLE_EQ(turn_towards(180, 900, 0), 900);
    EXPECT_DOUBLE_EQ(turn_towards(200, NAN, 6), 200);
    // 720 degrees at 6 per update take 120 updates.
    double shown = 180;
    int updates = 0;
    while (shown != 900) {
        shown = turn_towards(shown, 900, 6);
        ++updates;
    }
    EXPECT_EQ(updates, 120);
}

TEST(Icons, PictureFromValue)
{
    ELEMENT_ICON arrow{};
    arrow.picture_count = 10;
    arrow.switch_mode = ICON_SWITCH_VALUE_IS_PICTURE;
    ELEMENT_ICON lamp{};
    lamp.picture_count = 2;
    lamp.switch_mode = ICON_SWITCH_NONZERO_IS_PICTURE_1;
    const struct {
        const ELEMENT_ICON *icon;
        double value;
        int picture;
    } rows[] = {{&arrow, 0, 0},  {&arrow, 5, 5},    {&arrow, 5.9, 5},  {&arrow, 9, 9}, {&arrow, 12, 9},
                {&arrow, -3, 0}, {&arrow, NAN, 0},  {&arrow, 1e300, 9}, {&lamp, 0, 0},  {&lamp, 1, 1},
                {&lamp, -1, 1},  {&lamp, 0.5, 1},   {&lamp, NAN, 0}};
    for (const auto &r : rows)
        EXPECT_EQ(icon_picture(*r.icon, r.value), r.picture) << r.value;
}

std::vector<uint8_t> tiny_bmp(int32_t height)
{
    // 2 x |height| pixels, palette: 0 black, 1 red; rows of 4 bytes.
    std::vector<uint8_t> b(14 + 40 + 1024, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(10, 14 + 40 + 1024);
    put32(14, 40);
    put32(18, 2);
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 8;
    b[54 + 4 + 2] = 255; // palette entry 1: red (stored B, G, R)
    const int rows = height < 0 ? -height : height;
    for (int y = 0; y < rows; ++y) {
        // The first stored row is red on the left, black on the right.
        b.push_back(y == 0 ? 1 : 0);
        b.push_back(0);
        b.push_back(0);
        b.push_back(0);
    }
    put32(2, static_cast<uint32_t>(b.size()));
    return b;
}

TEST(Pictures, BottomUpAndTopDownRowsAndTransparentBlack)
{
    std::string error;
    const auto bottom_up = tiny_bmp(2);
    auto p = decode_bmp(bottom_up.data(), bottom_up.size(), error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->at(0, 1), 0xFFFF0000u); // the first stored row is the bottom
    EXPECT_FALSE(Picture::opaque(p->at(1, 1)));
    EXPECT_FALSE(Picture::opaque(p->at(0, 0)));

    const auto top_down = tiny_bmp(-2);
    p = decode_bmp(top_down.data(), top_down.size(), error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->at(0, 0), 0xFFFF0000u);
}

TEST(Pictures, RefusesTruncatedOrForeignFiles)
{
    std::string error;
    auto truncated = tiny_bmp(2);
    truncated.resize(truncated.size() - 3);
    EXPECT_FALSE(decode_bmp(truncated.data(), truncated.size(), error));
    EXPECT_EQ(error, "truncated picture");

    auto deep = tiny_bmp(2);
    deep[28] = 24;
    EXPECT_FALSE(decode_bmp(deep.data(), deep.size(), error));

    const uint8_t text[] = "hello, this is not a picture at all, not even close to one";
    EXPECT_FALSE(decode_bmp(text, sizeof text, error));
    EXPECT_EQ(error, "not a BMP file");
}

TEST(HostVariables, UnsetReadZeroExceptTheFlashlightSwitch)
{
    HostVariables vars;
    EXPECT_EQ(vars.get(65), 0.0);
    EXPECT_EQ(vars.get(364), 1.0);
    vars.set(65, -2.5);
    EXPECT_EQ(vars.get(65), -2.5);
}

TEST(ValueFormat, SpecialValuesAndQuoting)
{
    EXPECT_EQ(format_value(-0.0), "0");
    EXPECT_EQ(format_value(NAN), "nan");
    EXPECT_EQ(format_value(-NAN), "nan");
    EXPECT_EQ(format_value(INFINITY), "inf");
    EXPECT_EQ(format_value(0.1 + 0.2), "0.3");
    EXPECT_EQ(format_value(109.999999983), "109.999999983");
    EXPECT_EQ(quote_text("a \"b\" \\c"), "\"a \\\"b\\\" \\\\c\"");
}

} // namespace
