// The turn-and-slip indicator: its dial with the glass tube, the slip ball,
// the turn needle and the plain near-black backing.
#include <cmath>

#include "dial_colours.h"
#include "pictures.h"

namespace painter {

namespace {

using namespace dial;

constexpr int kSize = 255;
constexpr Point kFaceCentre{127.5, 127.5};
constexpr double kFaceRadius = 126.5;
constexpr Point kTurnCentre{125, 135}; // the needle's pivot and the centre of its marks
constexpr double kMarkDeg[] = {-39, -18, 18, 39};

// The glass tube: from x 23 to 228, 31 pixels tall in the middle, its ends
// 3 pixels higher; `middle(x)` is its centre line.
constexpr double kTubeLeft = 23, kTubeRight = 229, kTubeHeight = 31;
double tube_middle(double x)
{
    const double from_centre = (x - 126) / (kTubeRight - kTubeHeight / 2 - 126);
    return 194 - 3 * from_centre * from_centre;
}

void tube_path(cairo_t *cr)
{
    cairo_new_path(cr);
    for (double x = kTubeLeft + kTubeHeight / 2; x <= kTubeRight - kTubeHeight / 2 + 0.01; x += 2)
        cairo_line_to(cr, x, tube_middle(x));
}

void glass_tube(Painting &p)
{
    cairo_t *cr = p.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // A dark frame, then the glass, lighter along its top.
    tube_path(cr);
    cairo_set_line_width(cr, kTubeHeight + 3);
    cairo_set_source_rgb(cr, 40 / 255.0, 44 / 255.0, 42 / 255.0);
    cairo_stroke(cr);
    tube_path(cr);
    cairo_set_line_width(cr, kTubeHeight);
    cairo_pattern_t *glass = cairo_pattern_create_linear(0, 176, 0, 210);
    cairo_pattern_add_color_stop_rgb(glass, 0, 214 / 255.0, 228 / 255.0, 220 / 255.0);
    cairo_pattern_add_color_stop_rgb(glass, 0.35, 176 / 255.0, 196 / 255.0, 186 / 255.0);
    cairo_pattern_add_color_stop_rgb(glass, 1, 136 / 255.0, 156 / 255.0, 146 / 255.0);
    cairo_set_source(cr, glass);
    cairo_stroke(cr);
    cairo_pattern_destroy(glass);
    // The two centre lines the ball sits between at rest.
    for (double x : {109.0, 143.0}) {
        const double top = tube_middle(x + 1) - kTubeHeight / 2;
        p.rect(x, top, 2, kTubeHeight, kDarkGrey);
    }
}

Picture dial_picture()
{
    Painting p(kSize, kSize);
    p.disc(kFaceCentre, kFaceRadius, kRim);
    p.disc(kFaceCentre, kFaceRadius - 3, kFace);
    for (double deg : kMarkDeg)
        p.tick(kTurnCentre, deg, 95, 118, 6, kWhite);
    glass_tube(p);
    return finish(0x1000, p);
}

Picture ball_picture()
{
    Painting p(29, 29);
    p.sphere({14.5, 14.5}, 14.2, {9.5, 9.0}, {128, 128, 134}, {26, 26, 29});
    return finish(0x1003, p);
}

// Pointing straight up at rotation 0: a bar 15 pixels wide (x 120 to 134),
// pointed at its tip on row 20, white down to row 100 and dark grey below
// to row 141.
Picture needle_picture()
{
    Painting p(kSize, kSize);
    p.polygon({{120, 101}, {120, 34}, {126, 20}, {129, 20}, {135, 34}, {135, 101}}, kWhite);
    p.rect(120, 101, 15, 41, kDarkGrey);
    return finish(0x2000, p);
}

Picture backing_picture()
{
    Painting p(kSize, kSize);
    p.fill(kNearBlack);
    return finish(0x2003, p);
}

} // namespace

std::vector<Picture> turn_pictures()
{
    std::vector<Picture> out;
    out.push_back(dial_picture());
    out.push_back(ball_picture());
    out.push_back(needle_picture());
    out.push_back(backing_picture());
    return out;
}

} // namespace painter
