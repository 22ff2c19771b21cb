// The navigator's pictures: the unit's front with its screen and buttons,
// and the icon strips of its screen.
#include <gtest/gtest.h>

#include <cmath>

#include "picture_lookup.h"

namespace {

using painter::Rgb;
using picturetest::bright;
using picturetest::luminance;
using picturetest::picture;

// Leaves a gap below bright, which starts above 170: a pixel of luminance 60 to 170 is neither
// dark nor bright.
bool dark(Rgb c)
{
    return luminance(c) < 60;
}

TEST(NavigatorFront, ScreenButtonsAndLettering)
{
    const painter::Picture &front = picture("routica_nav", 0x1000);
    const painter::PalettePicture &img = front.image;
    int off_grey = 0;
    // Counts all 250 by 158 screen pixels and checks once, so a wrong screen gives one message and
    // not thousands.
    for (int y = 79; y <= 236; ++y)
        for (int x = 32; x <= 281; ++x)
            off_grey += img.colour(x, y) != Rgb{165, 165, 165};
    EXPECT_EQ(off_grey, 0) << "the screen is the text fields' grey throughout";
    // One pixel beyond each side in turn, left, right, top and bottom; together with the count
    // above this fixes the screen's exact size.
    for (auto [x, y] : {std::pair{31, 150}, {282, 150}, {150, 78}, {150, 237}})
        EXPECT_NE(img.colour(x, y), (Rgb{165, 165, 165})) << "the screen ends at " << x << "," << y;

    // A dark button cap under the middle of each mouse box, a lighter rim
    // round it, bezel between the boxes.
    for (auto [x, y] : {std::pair{93, 16}, {190, 16}, {23, 269}, {104, 269}, {179, 269}, {259, 269}}) {
        // The pairs are the top left corners of the mouse boxes, and 15 in each direction leads to
        // the middle.
        EXPECT_TRUE(dark(img.colour(x + 15, y + 15))) << "button at " << x << "," << y;
        // The row just above the box must already be rim, so a cap drawn too high fails.
        EXPECT_GT(luminance(img.colour(x + 15, y - 1)), 80) << "rim of the button at " << x << "," << y;
    }

    std::map<std::string, painter::Box> boxes;
    for (const painter::Label &l : front.labels)
        boxes[l.text] = l.box;
    // Stops on a missing label, since boxes[...] would otherwise insert an empty one that the loop
    // below would also visit.
    ASSERT_TRUE(boxes.count("ON") && boxes.count("GO") && boxes.count("ROUTICA"));
    EXPECT_LT(boxes["ON"].right, 93) << "ON is lettered left of its button";
    EXPECT_GT(boxes["GO"].left, 220) << "GO is lettered right of its button";
    // 123 and 190 bound the gap between the two top buttons: 93 plus a width of 30, and the left
    // side of the next box.
    EXPECT_GT(boxes["ROUTICA"].left, 123);
    EXPECT_LT(boxes["ROUTICA"].right, 190);
    EXPECT_LT(boxes["ROUTICA"].bottom, 72) << "above the screen";
    for (const auto &[text, b] : boxes) {
        int lettered = 0;
        for (int y = static_cast<int>(b.top); y < b.bottom; ++y)
            for (int x = static_cast<int>(b.left); x < b.right; ++x)
                lettered += bright(img.colour(x, y));
        // Proves that the text is really painted in light pixels where its label claims to be.
        EXPECT_GT(lettered, 10) << text;
    }

    // The arrow marks: the triangle's point and its base, by where its light
    // pixels lie.
    const struct {
        const char *what;
        int x0, y0, x1, y1; // search box, inclusive
        // A unit step with rows counting downward, so up is 0, -1.
        int dx, dy;         // the way it points
    } marks[] = {
        {"left, above the first button", 26, 244, 50, 267, -1, 0},
        {"up, left of the second button", 80, 272, 102, 294, 0, -1},
        {"down, right of the third button", 210, 274, 232, 295, 0, 1},
        {"right, above the fourth button", 262, 244, 286, 267, 1, 0},
    };
    // Works from the mean position of the light pixels. In a triangle the mean lies a third of the
    // height from the base, leaving 4/9 of the area towards the point and 5/9 towards the base, so
    // the base side must hold more pixels.
    for (const auto &m : marks) {
        // Along the pointing axis, the light pixels thin out towards the point.
        int near_point = 0, near_base = 0, count = 0;
        double cx = 0, cy = 0;
        for (int y = m.y0; y <= m.y1; ++y)
            for (int x = m.x0; x <= m.x1; ++x)
                if (bright(img.colour(x, y))) {
                    cx += x;
                    cy += y;
                    ++count;
                }
        // Also guards the divisions that follow against an empty search box.
        ASSERT_GT(count, 30) << m.what;
        cx /= count;
        cy /= count;
        for (int y = m.y0; y <= m.y1; ++y)
            for (int x = m.x0; x <= m.x1; ++x)
                if (bright(img.colour(x, y))) {
                    // The distance from the mean along the pointing direction: for the up mark, a
                    // pixel five rows above the mean gives 5.
                    const double along = (x - cx) * m.dx + (y - cy) * m.dy;
                    // Pixels within 2 of the mean count for neither side, which keeps the broad
                    // middle out of the comparison.
                    near_point += along > 2;
                    near_base += along < -2;
                }
        EXPECT_LT(near_point, near_base) << m.what;
    }
}

// Dark runs along row 8 of a course arrow picture, left of the bar and
// right of it, and the height of each, from the bar outward.
struct Chevrons {
    std::vector<int> left, right;
};

int dark_height(const painter::PalettePicture &img, int x0, int x1)
{
    // 17 is one past the last row of these pictures, so any dark pixel replaces it. With no dark
    // pixel the result is negative, not 0.
    int top = 17, bottom = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = x0; x <= x1; ++x)
            if (dark(img.colour(x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom - top + 1;
}

Chevrons chevrons(const painter::PalettePicture &img)
{
    Chevrons out;
    // Walks outward along row 8 and takes each unbroken dark run as one chevron; to is exclusive.
    auto runs = [&](int from, int to, int step, std::vector<int> &heights) {
        for (int x = from; x != to; x += step)
            if (dark(img.colour(x, 8))) {
                const int start = x;
                // Moves x to the last pixel of the run, so the outer loop goes on behind it and
                // does not count the run twice.
                while (x + step != to && dark(img.colour(x + step, 8)))
                    x += step;
                // The chevron's arms reach back from its point towards the bar.
                const int a = std::min(start, x), b = std::max(start, x);
                // The search is widened by 6 columns on the side facing the bar. A left run over
                // columns 57 to 60 is measured from 57 to 66, a right run over 100 to 103 from 94
                // to 103.
                heights.push_back(dark_height(img, step < 0 ? a : a - 6, step < 0 ? b + 6 : b));
            }
    };
    // The bar fills columns 76 to 80, so the walks start right beside it and end past the
    // picture's edges at 0 and 156.
    runs(75, -1, -1, out.left);
    runs(81, 157, 1, out.right);
    return out;
}

TEST(NavigatorIcons, CourseArrowShowsItsChevronsOnTheRightSide)
{
    for (int n = 0; n < 10; ++n) {
        // The ten pictures have ids three apart, from 0x2000 to 0x201B.
        const painter::PalettePicture &img = picture("routica_nav", 0x2000 + 3 * n).image;
        if (n == 0) {
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 157; ++x)
                    ASSERT_EQ(img.colour(x, y), (Rgb{162, 162, 162})) << "picture 0 is empty";
            continue;
        }
        for (int y = 2; y <= 14; ++y)
            for (int x = 76; x <= 80; ++x)
                EXPECT_TRUE(dark(img.colour(x, y))) << "bar of picture " << n;
        const Chevrons c = chevrons(img);
        // The count falls to none at picture 5 and grows again on the other side: picture 1 has
        // four on the left, picture 4 one, picture 6 one on the right and picture 9 four.
        const size_t left = n < 5 ? 5 - n : 0, right = n > 5 ? n - 5 : 0;
        EXPECT_EQ(c.left.size(), left) << "picture " << n;
        EXPECT_EQ(c.right.size(), right) << "picture " << n;
        for (const auto *side : {&c.left, &c.right})
            for (size_t k = 1; k < side->size(); ++k)
                EXPECT_GT((*side)[k], (*side)[k - 1]) << "picture " << n << ": the outer chevron is larger";
    }
    // Pictures 6 to 9 mirror pictures 4 to 1.
    for (int n = 6; n <= 9; ++n) {
        const painter::PalettePicture &a = picture("routica_nav", 0x2000 + 3 * n).image;
        // 10 - n pairs 6 with 4 and 9 with 1, and column x is compared with 156 - x. A pixel
        // counts as different only beyond 24 steps of luminance, so slight shading differences
        // pass.
        const painter::PalettePicture &b = picture("routica_nav", 0x2000 + 3 * (10 - n)).image;
        int differ = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 157; ++x)
                differ += std::abs(luminance(a.colour(x, y)) - luminance(b.colour(156 - x, y))) > 24;
        EXPECT_EQ(differ, 0) << "picture " << n;
    }
}

TEST(NavigatorIcons, LabelsCentredAndBlanksEmpty)
{
    const struct {
        int id;
        const char *text; // nullptr: the empty picture
    } rows[] = {{0x3000, nullptr}, {0x3003, "Brg"}, {0x3006, "V"},    {0x4000, nullptr},
                {0x4003, "Dist"},  {0x5000, nullptr}, {0x5003, "Trk"}, {0x6000, nullptr}};
    for (const auto &r : rows) {
        const painter::Picture &p = picture("routica_nav", r.id);
        int marked = 0;
        for (int y = 0; y < p.image.height; ++y)
            for (int x = 0; x < p.image.width; ++x)
                marked += p.image.colour(x, y) != Rgb{162, 162, 162};
        // A blank must be the background grey in each pixel, so even a faint trace of a letter
        // counts.
        if (r.text == nullptr) {
            EXPECT_EQ(marked, 0) << r.id;
            continue;
        }
        // Has to hold before labels[0] is read below.
        ASSERT_EQ(p.labels.size(), 1u);
        EXPECT_EQ(p.labels[0].text, r.text);
        const painter::Box &b = p.labels[0].box;
        EXPECT_NEAR((b.left + b.right) / 2, p.image.width / 2.0, 1) << r.text;
        EXPECT_NEAR((b.top + b.bottom) / 2, p.image.height / 2.0, 1) << r.text;
        // Keeps at least one pixel free at the left and right, so a text that is centred but too
        // wide still fails.
        EXPECT_GE(b.left, 1);
        EXPECT_LE(b.right, p.image.width - 1);
        int inked = 0;
        for (int y = static_cast<int>(b.top); y < b.bottom; ++y)
            for (int x = static_cast<int>(b.left); x < b.right; ++x)
                inked += dark(p.image.colour(x, y));
        EXPECT_GT(inked, 10) << r.text;
    }
    // "V" (speed) is drawn larger than the letters of "Brg".
    const painter::Box v = picture("routica_nav", 0x3006).labels[0].box;
    const painter::Box brg = picture("routica_nav", 0x3003).labels[0].box;
    EXPECT_GT(v.bottom - v.top, brg.bottom - brg.top);
}

TEST(NavigatorIcons, EightSatellitesInTwoRowsOfFour)
{
    const painter::PalettePicture &img = picture("routica_nav", 0x6003).image;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) {
            // Satellites repeat every 12 columns and 13 rows, so the last one starts at 38, 15.
            const int x = 2 + col * 12, y = 2 + row * 13;
            int body = 0, corners = 0, gaps = 0;
            for (int dy = 0; dy < 10; ++dy)
                for (int dx = 0; dx < 10; ++dx) {
                    // Splits the 10 by 10 cell into four 2 by 2 corners, a 4 by 4 middle and the
                    // 68 pixels between. Corners and middle must each be dark in all 16 pixels and
                    // the rest in none.
                    const bool corner = (dx < 2 || dx > 7) && (dy < 2 || dy > 7);
                    const bool middle = dx >= 3 && dx <= 6 && dy >= 3 && dy <= 6;
                    const bool d = dark(img.colour(x + dx, y + dy));
                    corners += corner && d;
                    body += middle && d;
                    gaps += !corner && !middle && d;
                }
            EXPECT_EQ(gaps, 0) << "satellite " << row << "," << col;
            EXPECT_EQ(body, 16) << "satellite " << row << "," << col;
            EXPECT_EQ(corners, 16) << "satellite " << row << "," << col;
        }
}

} // namespace
