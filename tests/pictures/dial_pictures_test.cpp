// The round instruments' pictures: marks where the needles point, numbers
// beside their marks and clear of each other, needles on their pivots.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "dial_colours.h"
#include "needle_motion.h"
#include "panel_host.h"
#include "picture_lookup.h"

namespace {

using painter::Rgb;
using picturetest::bright;
using picturetest::luminance;
using picturetest::picture;

constexpr double kPi = 3.14159265358979323846;

// The pixel at `deg` clockwise from 12 o'clock and distance r from c.
Rgb at_angle(const painter::PalettePicture &img, double cx, double cy, double deg, double r)
{
    // Rows count downward, so the cosine is subtracted to make 0 degrees point up. Floor then
    // picks the pixel that holds the point: 90 degrees at r 147.5 about 150.5, 150.5 reads pixel
    // 298, 150.
    const double a = deg * kPi / 180;
    return img.colour(static_cast<int>(std::floor(cx + r * std::sin(a))),
                      static_cast<int>(std::floor(cy - r * std::cos(a))));
}

// The reverse of at_angle for the middle of a box. Passing x first and -y second to atan2 puts 0
// at 12 o'clock and lets angles grow clockwise; a box straight left of the centre comes out as -90
// and is returned as 270.
double direction_from(double cx, double cy, const painter::Box &b)
{
    const double x = (b.left + b.right) / 2 - cx, y = (b.top + b.bottom) / 2 - cy;
    const double deg = std::atan2(x, -y) * 180 / kPi;
    return deg < 0 ? deg + 360 : deg;
}

// The shorter way round between two directions: 350 and 10 differ by 340, which gives 20. The fmod
// lets callers pass angles beyond a full turn, so 369 and 9 count as equal.
double angle_between(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360 - d);
}

// Green must lead both other channels by more than 60, so greys and white fail it however light
// they are.
bool green(Rgb c) { return c.g > c.r + 60 && c.g > c.b + 60; }
// The cap on blue is what keeps white marks from passing as yellow.
bool yellow(Rgb c) { return c.r > 180 && c.g > 150 && c.b < 110; }
bool red(Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; }

// The airspeed needle as the module describes it, for the directions the
// host points it at.
const ELEMENT_NEEDLE &airspeed_needle()
{
    // Both statics are set up on the first call and live to the end of the program, so the module
    // stays loaded and the returned reference stays usable in each test that asks for it.
    static panelhost::Host host(PANEL_MODULE_DIR);
    static const panelhost::Gauge &g = host.load("w27_airspeed");
    const ELEMENT_HEADER *needle = g.root()->children[0];
    // The kind is what justifies the cast below. An ASSERT cannot stand here, because it returns
    // without a value and this function returns a reference.
    EXPECT_EQ(needle->kind, ELEMENT_KIND_NEEDLE);
    return *reinterpret_cast<const ELEMENT_NEEDLE *>(needle);
}

// Gathers sample points for all three dials first, then checks them in one loop. Points that must
// be bare face stand among the marks, so a dial that is light all over fails too.
TEST(DialMarks, StandWhereTheNeedlesPoint)
{
    struct Mark {
        const char *what;
        const char *module;
        double cx, cy, deg, r;
        bool marked; // a light mark there, or bare face
    };
    std::vector<Mark> marks;
    // Variometer: zero at 9 o'clock, 1 to 5 units each way about the needle's
    // texture centre; nothing between a unit and its half-unit mark.
    marks.push_back({"vario zero", "w27_vario", 128, 128, 270, 112, true});
    // Each unit gives two directions mirrored about 270: 21 gives 291 and 249. The largest, 99,
    // gives 369, which needs no folding because sine and cosine repeat after 360.
    for (double u : {21.0, 42.0, 60.0, 79.0, 99.0})
        for (double side : {1.0, -1.0}) {
            marks.push_back({"vario unit", "w27_vario", 128, 128, 270 + side * u, 112, true});
            // Five degrees short of the unit mark and a little further in: for 21 these are 286
            // and 254 at radius 105, where the face must be dark.
            marks.push_back({"vario between", "w27_vario", 128, 128, 270 + side * (u - 5), 105, false});
        }
    // Turn: two pairs about the needle's pivot, nothing straight up.
    for (double deg : {-39.0, -18.0, 18.0, 39.0})
        marks.push_back({"turn mark", "w27_turn", 125, 135, deg, 106, true});
    // Straight up at radius 106 is pixel 125, 29, midway between the two inner marks at -18 and
    // 18.
    marks.push_back({"turn centre", "w27_turn", 125, 135, 0, 106, false});
    // Airspeed: where the host points the needle for the numbered speeds.
    const ELEMENT_NEEDLE &needle = airspeed_needle();
    // The half moves the centre from the corner of the pivot's pixel to its middle.
    const double px = needle.header.position.x + 0.5, py = needle.header.position.y + 0.5;
    // Directions come from the needle's own scale, not from fixed angles, so a change to the scale
    // that is not followed by the painted face fails here. The speeds 60 to 180 lie on the outer
    // ring at radius 137.
    for (int kmh = 60; kmh <= 180; kmh += 20)
        marks.push_back({"outer", "w27_airspeed", px, py, panelhost::scale_direction_deg(needle, kmh), 137, true});
    // From 200 the marks are read on the inner ring, at radius 88 and in steps of 50.
    for (int kmh = 200; kmh <= 400; kmh += 50)
        marks.push_back({"inner", "w27_airspeed", px, py, panelhost::scale_direction_deg(needle, kmh), 88, true});
    // A speed between the numbered 60 and 80, where the outer ring must show no light mark.
    marks.push_back({"outer 65", "w27_airspeed", px, py, panelhost::scale_direction_deg(needle, 65), 140, false});

    for (const Mark &m : marks) {
        const Rgb c = at_angle(picture(m.module, 0x1000).image, m.cx, m.cy, m.deg, m.r);
        // One comparison serves both kinds of point, and as an EXPECT it lets a single run report
        // each misplaced mark with its colour.
        EXPECT_EQ(bright(c), m.marked) << m.what << " at " << m.deg << " degrees: " << c.r << "," << c.g << ","
                                       << c.b;
    }
}

TEST(DialMarks, AirspeedArcsAndMarksInTheirColours)
{
    const painter::PalettePicture &img = picture("w27_airspeed", 0x1000).image;
    // Each row pairs a point with a colour test and the answer wanted from it. The rows that
    // expect false pin down where an arc stops, which the positive rows alone would leave open.
    const struct {
        const char *what;
        double deg, r;
        bool (*is)(Rgb);
        bool expected;
    } rows[] = {
        {"green arc at 3 o'clock", 90, 147.5, green, true},
        {"green arc from 11 o'clock", 335, 147.5, green, true},
        {"no green arc at 9 o'clock", 270, 147.5, green, false},
        {"green line at 6 o'clock", 180, 120, green, true},
        {"yellow arc at 9 o'clock", 270, 96, yellow, true},
        {"no yellow arc at 3 o'clock", 90, 96, yellow, false},
        {"red mark at 12 o'clock", 0, 89, red, true},
        {"yellow triangle at half past 12", 16, 138, yellow, true},
    };
    // 150.5 is the middle of pixel 150, so the 6 o'clock row at radius 120 reads pixel 150, 270.
    for (const auto &r : rows)
        EXPECT_EQ(r.is(at_angle(img, 150.5, 150.5, r.deg, r.r)), r.expected) << r.what;
}

// Labels of one picture never share a pixel, and each holds ink.
void expect_labels_apart_and_inked(const char *module, int id, bool (*ink)(Rgb))
{
    const painter::Picture &p = picture(module, id);
    // Starting j after i compares each pair once and never a label with itself.
    for (size_t i = 0; i < p.labels.size(); ++i) {
        const painter::Box &b = p.labels[i].box;
        for (size_t j = i + 1; j < p.labels.size(); ++j)
            EXPECT_FALSE(b.overlaps(p.labels[j].box))
                << module << ": \"" << p.labels[i].text << "\" and \"" << p.labels[j].text << "\" overlap";
        int inked = 0;
        // The box edges are fractions, so the start is rounded down and the end up to take in
        // partly covered pixels: a box from 10.3 to 14.2 is read over pixels 10 to 14.
        for (int y = static_cast<int>(b.top); y < static_cast<int>(std::ceil(b.bottom)); ++y)
            for (int x = static_cast<int>(b.left); x < static_cast<int>(std::ceil(b.right)); ++x)
                inked += ink(p.image.colour(x, y));
        // The label list only says where text should be; counting at least 8 ink pixels ties it to
        // what is really in the image.
        EXPECT_GE(inked, 8) << module << ": \"" << p.labels[i].text << "\" is not drawn in its box";
        EXPECT_GE(b.left, 0);
        EXPECT_GE(b.top, 0);
        EXPECT_LE(b.right, p.image.width);
        EXPECT_LE(b.bottom, p.image.height);
    }
}

TEST(DialLabels, NumbersStandBesideTheirMarksWithoutOverlapping)
{
    expect_labels_apart_and_inked("w27_vario", 0x1000, bright);
    expect_labels_apart_and_inked("w27_airspeed", 0x1000, bright);

    // Variometer: 0, and 2, 4, 5 on both sides, each on its mark's direction.
    std::multiset<std::string> seen;
    for (const painter::Label &l : picture("w27_vario", 0x1000).labels) {
        seen.insert(l.text);
        // Degrees away from the zero mark at 270. The values for 2, 4 and 5 are the second, fourth
        // and fifth unit offsets used in the DialMarks test, so a change to the scale has to be
        // made in both places.
        const std::map<std::string, double> offset{{"0", 0}, {"2", 42}, {"4", 79}, {"5", 99}};
        // Must stop the test on an unknown text, since offset.at below would throw for it.
        ASSERT_TRUE(offset.count(l.text)) << l.text;
        const double deg = direction_from(128, 128, l.box);
        const double off = offset.at(l.text);
        // A number may stand on either side of zero, so the nearer of its two directions counts: a
        // 2 belongs near 312 or 228, within 4 degrees.
        EXPECT_LT(std::min(angle_between(deg, 270 + off), angle_between(deg, 270 - off)), 4) << l.text;
    }
    // A multiset keeps repeats, so a missing second 2, 4 or 5 is noticed.
    EXPECT_EQ(seen, (std::multiset<std::string>{"0", "2", "2", "4", "4", "5", "5"}));

    // Airspeed: tens of km/h on their marks, 20 and 40 either side of
    // 6 o'clock, the legend below the centre.
    const ELEMENT_NEEDLE &needle = airspeed_needle();
    // Keyed by text, so two labels with the same text would leave one entry, and the count at the
    // end would then fall short.
    std::map<std::string, painter::Box> boxes;
    for (const painter::Label &l : picture("w27_airspeed", 0x1000).labels)
        boxes[l.text] = l.box;
    // 200 and 400 are left out, because their numbers are moved aside from the 6 o'clock mark and
    // are checked by position below.
    for (int kmh : {60, 80, 100, 120, 140, 160, 180, 250, 300, 350}) {
        const std::string text = std::to_string(kmh / 10);
        // Without this stop, boxes[text] would insert an empty box for a missing number and
        // measure that.
        ASSERT_TRUE(boxes.count(text)) << text;
        EXPECT_LT(angle_between(direction_from(150.5, 150.5, boxes[text]), panelhost::scale_direction_deg(needle, kmh)),
                  4)
            << text;
    }
    ASSERT_TRUE(boxes.count("20") && boxes.count("40"));
    EXPECT_LT(boxes["20"].right, 149) << "20 stands left of the 6 o'clock mark";
    EXPECT_GT(boxes["40"].left, 152) << "40 stands right of the 6 o'clock mark";
    ASSERT_TRUE(boxes.count("km/h") && boxes.count("X10"));
    EXPECT_LT(boxes["km/h"].bottom, boxes["X10"].top);
    EXPECT_GT(boxes["km/h"].top, 150.5 + 11);
    for (const char *legend : {"km/h", "X10"})
        EXPECT_NEAR((boxes[legend].left + boxes[legend].right) / 2, 150.5, 1) << legend;
    // Ten speeds from the loop, 20, 40 and the two legends make 14, so no further text may appear
    // on the dial.
    EXPECT_EQ(boxes.size(), 14u);
}

// The box of painted (non-surround) pixels, right and bottom inclusive.
struct Bounds {
    int x0, y0, x1, y1;
    bool operator==(const Bounds &) const = default;
};

Bounds painted_bounds(const painter::PalettePicture &img)
{
    // Starts inside out, so the first painted pixel sets all four sides. A picture that is all
    // surround returns these starting values, with x1 and y1 at -1.
    Bounds b{img.width, img.height, -1, -1};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (!img.surround(x, y))
                b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
    return b;
}

TEST(Needles, LieAlongTheirAxisFromPivotToTip)
{
    const struct {
        const char *module;
        int id;
        Bounds bounds;
        bool horizontal; // the axis is a row (else a column)
        // The axis is the middle line of the bounds, for instance row 127 between rows 124 and
        // 130, and from and to are their two ends, both inclusive.
        int axis, from, to;
        int bright_at; // a point of the axis in the white part
    } rows[] = {
        // Pointing left at the vario's zero mark, base just right of the texture centre 128, 128.
        {"w27_vario", 0x2000, {9, 124, 130, 130}, true, 127, 9, 130, 50},
        // Pointing up from the turn pivot 125, 135; white down to row 100.
        {"w27_turn", 0x2000, {120, 20, 134, 141}, false, 127, 20, 141, 60},
        // Pointing right from its pivot 3, 3, the tip 111 pixels out.
        {"w27_airspeed", 0x2000, {0, 0, 114, 6}, true, 3, 0, 114, 50},
    };
    for (const auto &r : rows) {
        const painter::PalettePicture &img = picture(r.module, r.id).image;
        EXPECT_EQ(painted_bounds(img), r.bounds) << r.module;
        // The bounds alone would accept a needle with holes; walking the axis proves it unbroken
        // from end to end.
        for (int i = r.from; i <= r.to; ++i) {
            const int x = r.horizontal ? i : r.axis, y = r.horizontal ? r.axis : i;
            EXPECT_FALSE(img.surround(x, y)) << r.module << " axis pixel " << x << "," << y;
        }
        EXPECT_TRUE(bright(r.horizontal ? img.colour(r.bright_at, r.axis) : img.colour(r.axis, r.bright_at)))
            << r.module;
    }
    const painter::PalettePicture &turn = picture("w27_turn", 0x2000).image;
    EXPECT_FALSE(bright(turn.colour(127, 120))) << "dark grey below row 100";
    const painter::PalettePicture &airspeed = picture("w27_airspeed", 0x2000).image;
    // Row 3 is skipped because it is the axis, which is painted as far as column 114.
    for (int x = 82; x <= 121; ++x)
        for (int y : {0, 1, 2, 4, 5, 6})
            EXPECT_TRUE(airspeed.surround(x, y)) << "the tip is one row thin at " << x << "," << y;
    EXPECT_FALSE(airspeed.surround(3, 3)) << "the pivot";
}

TEST(TurnDial, BallAndTube)
{
    const painter::PalettePicture &ball = picture("w27_turn", 0x1003).image;
    EXPECT_GT(luminance(ball.colour(9, 9)), luminance(ball.colour(20, 20)) + 30) << "lit from the upper left";
    EXPECT_LT(luminance(ball.colour(14, 14)), 128) << "a dark grey ball";

    const painter::PalettePicture &dial = picture("w27_turn", 0x1000).image;
    // Scans a column downward from row 160 and returns the first row lighter than 110, or -1 if
    // there is none before row 220.
    auto tube_top = [&](int x) {
        for (int y = 160; y < 220; ++y)
            if (luminance(dial.colour(x, y)) > 110)
                return y;
        return -1;
    };
    EXPECT_NEAR(tube_top(126), 178, 1.5);
    // Rows count downward, so higher means a smaller number: with the middle at 178, column 40
    // should begin near 175.
    EXPECT_NEAR(tube_top(40) - tube_top(126), -3, 1.5) << "the tube's ends are higher";
    EXPECT_EQ(tube_top(15), -1) << "the tube starts at x 23";
    EXPECT_NE(tube_top(25), -1);
    EXPECT_NE(tube_top(226), -1);
    for (int x : {109, 110, 143, 144})
        EXPECT_LT(luminance(dial.colour(x, 194)), 110) << "centre line at x " << x;
    // 112 and 141 lie just inside the two centre lines, which shows that the lines are narrow and
    // the glass between them is light.
    for (int x : {60, 112, 141, 200})
        EXPECT_GT(luminance(dial.colour(x, 194)), 110) << "glass at x " << x;
}

TEST(VarioDial, CoverMatchesTheHubAndTheArrowsStandBesideTheTwos)
{
    const painter::PalettePicture &dial = picture("w27_vario", 0x1000).image;
    const painter::PalettePicture &cover = picture("w27_vario", 0x1003).image;
    int covered = 0;
    // Only pixels the cover paints are compared; where it is surround the dial may show anything.
    for (int y = 0; y < 255; ++y)
        for (int x = 0; x < 255; ++x)
            if (!cover.surround(x, y)) {
                ++covered;
                ASSERT_LT(luminance(cover.colour(x, y)), 12) << "near-black at " << x << "," << y;
                // Inside the hub and the bar the two agree to the pixel; on
                // their edge the dial blends into the face.
                const bool edge = x == 0 || y == 0 || x == 254 || y == 254 || cover.surround(x - 1, y) ||
                                  cover.surround(x + 1, y) || cover.surround(x, y - 1) || cover.surround(x, y + 1);
                // A pixel is an edge if it lies on the picture's border or touches surround on one
                // of its four sides. The border tests come first, so the neighbour lookups stay
                // within the picture. An edge pixel of the dial may be as light as the face, but
                // no lighter.
                if (edge)
                    ASSERT_LE(luminance(dial.colour(x, y)), luminance(painter::dial::kFace)) << x << "," << y;
                else
                    ASSERT_EQ(cover.colour(x, y), dial.colour(x, y)) << x << "," << y;
            }
    // A disc of radius 46 and a bar 75 by 46 come to about 10094 pixels, which the cover must
    // exceed.
    EXPECT_GT(covered, 3.14 * 46 * 46 + 75 * 46) << "hub disc and the bar to the right edge";
    EXPECT_FALSE(cover.surround(250, 128)) << "the bar reaches the right edge";
    // These are 38 degrees either side of zero at 270, close to the 2 marks at 42 degrees.
    for (double deg : {308.0, 232.0})
        EXPECT_TRUE(bright(at_angle(dial, 128, 128, deg, 62))) << "arrow at " << deg;
}

TEST(Flashlight, LensLitOnTheSideTheLampPoints)
{
    const struct {
        int id;
        int lit_side; // -1 left, 1 right, 0 no lamp
    } rows[] = {{0x2000, 0}, {0x1000, -1}, {0x1001, 1}};
    for (const auto &r : rows) {
        const painter::PalettePicture &img = picture("tavo6", r.id).image;
        double sum_x = 0;
        int lit = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const Rgb c = img.colour(x, y);
                // Counts light, warm pixels only; the lead of red over blue rules out white and
                // grey.
                if (c.r > 220 && c.g > 180 && c.r - c.b > 40) {
                    sum_x += x;
                    ++lit;
                }
            }
        if (r.lit_side == 0) {
            EXPECT_EQ(lit, 0);
            continue;
        }
        // Also keeps the division below from running with no lit pixels.
        ASSERT_GT(lit, 10) << r.id;
        // Multiplying by the side folds both cases into one check about the middle column 24: the
        // mean column must be below 12 for the left lamp and above 36 for the right.
        EXPECT_GT(r.lit_side * (sum_x / lit - 24), 12) << r.id;
    }
}

} // namespace
