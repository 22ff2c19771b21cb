/*
 * Draws smooth-edged shapes and text through cairo on a 32-bit image surface that each Painting
 * owns together with its drawing context. The methods share that context, so colour, line width,
 * caps and path persist from one call to the next; each method sets what it depends on before it
 * fills or strokes. Dial angles are degrees clockwise from 12 o'clock and are converted here to
 * positions or to cairo's angles. Once drawing is done, flush() has to come before argb() reads
 * pixels back.
 */
#include "painting.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace painter {

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double deg)
{
    return deg * kPi / 180.0;
}

// The DejaVu faces, loaded straight from their files so that no font
// configuration of the machine changes a picture. Loaded once, kept for the
// run of the program.
cairo_font_face_t *font_face(Face face)
{
    // Runs on the first call only. A failure here or in load ends the program with status 1, so
    // callers get no null face to handle.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            std::fprintf(stderr, "bitmap_painter: cannot start FreeType\n");
            std::exit(1);
        }
        return lib;
    }();
    auto load = [](const char *file) {
        const std::string path = std::string(PANEL_FONT_DIR) + "/" + file;
        FT_Face ft = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &ft) != 0) {
            std::fprintf(stderr, "bitmap_painter: cannot load the font %s\n", path.c_str());
            std::exit(1);
        }
        // The cairo face goes on using the FT_Face, which therefore must not be released while the
        // cairo face is in use.
        return cairo_ft_font_face_create_for_ft_face(ft, 0);
    };
    // Both files are opened on the first call, whichever face was asked for, so either one missing
    // stops the program.
    static cairo_font_face_t *sans = load("DejaVuSans.ttf");
    static cairo_font_face_t *bold = load("DejaVuSans-Bold.ttf");
    return face == Face::Sans ? sans : bold;
}

} // namespace

// y grows downward, hence the minus: from 150.5, 150.5 with radius 100, 0 degrees gives 150.5,
// 50.5 and 90 degrees gives 250.5, 150.5.
Point on_circle(Point c, double deg, double r)
{
    return {c.x + r * std::sin(radians(deg)), c.y - r * std::cos(radians(deg))};
}

// cr_ is created from surface_, so surface_ has to be declared before it in the class. The new
// surface starts fully transparent.
Painting::Painting(int width, int height)
    : width_(width), height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_))
{
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_t *options = cairo_font_options_create();
    // Grey smoothing keeps coloured fringes off the letters. With hinting off, outlines and
    // metrics are not fitted to the pixel grid, so extents keep their fractions.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
}

Painting::~Painting()
{
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Painting::flush()
{
    cairo_surface_flush(surface_);
}

// The word holds alpha in its top byte and colours already multiplied by it: a white pixel half
// covered reads about 0x80808080. Rows are stepped by the stride, which cairo chooses. x and y are
// not checked and must lie inside the picture.
uint32_t Painting::argb(int x, int y) const
{
    const unsigned char *data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    return *reinterpret_cast<const uint32_t *>(data + static_cast<size_t>(y) * stride + 4 * static_cast<size_t>(x));
}

void Painting::set_colour(Rgb colour)
{
    cairo_set_source_rgb(cr_, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
}

void Painting::fill(Rgb colour)
{
    rect(0, 0, width_, height_, colour);
}

void Painting::rect(double x, double y, double w, double h, Rgb colour)
{
    // The path is not cleared first: this relies on earlier fills and strokes having used theirs
    // up and on text() dropping its own. Code drawing through the bare context must leave no path
    // behind either.
    cairo_rectangle(cr_, x, y, w, h);
    set_colour(colour);
    cairo_fill(cr_);
}

void Painting::disc(Point c, double radius, Rgb colour)
{
    // An arc is joined by a straight line to any current point, so a leftover one would add a
    // wedge to the disc.
    cairo_new_path(cr_);
    cairo_arc(cr_, c.x, c.y, radius, 0, 2 * kPi);
    set_colour(colour);
    cairo_fill(cr_);
}

void Painting::ring(Point c, double inner, double outer, Rgb colour)
{
    arc_band(c, inner, outer, 0, 360, colour);
}

void Painting::arc_band(Point c, double inner, double outer, double from_deg, double to_deg, Rgb colour)
{
    // cairo measures from 3 o'clock; a dial from 12 o'clock.
    const double a0 = radians(from_deg - 90), a1 = radians(to_deg - 90);
    cairo_new_path(cr_);
    cairo_arc(cr_, c.x, c.y, outer, a0, a1);
    // Going back along the inner radius makes one closed outline, with cairo adding the straight
    // ends. From 180 to 360 degrees the band runs from 6 o'clock through 9 to 12.
    cairo_arc_negative(cr_, c.x, c.y, inner, a1, a0);
    cairo_close_path(cr_);
    set_colour(colour);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr_);
    // The fill rule stays in the context, so it is put back for the other shapes, which fill by
    // winding.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

// The stroke is centred on r, so it covers r - width / 2 to r + width / 2, and its flat ends stop
// at the given angles.
void Painting::arc(Point c, double r, double from_deg, double to_deg, double width, Rgb colour)
{
    cairo_new_path(cr_);
    cairo_arc(cr_, c.x, c.y, r, radians(from_deg - 90), radians(to_deg - 90));
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    set_colour(colour);
    cairo_stroke(cr_);
}

void Painting::polygon(const std::vector<Point> &points, Rgb colour)
{
    cairo_new_path(cr_);
    // With no current point the first cairo_line_to only sets the start, so no separate move is
    // needed.
    for (const Point &p : points)
        cairo_line_to(cr_, p.x, p.y);
    cairo_close_path(cr_);
    set_colour(colour);
    cairo_fill(cr_);
}

void Painting::line(Point a, Point b, double width, Rgb colour, bool round_caps)
{
    cairo_new_path(cr_);
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, round_caps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    set_colour(colour);
    cairo_stroke(cr_);
}

void Painting::tick(Point c, double deg, double r0, double r1, double width, Rgb colour)
{
    line(on_circle(c, deg, r0), on_circle(c, deg, r1), width, colour);
}

// The colour runs from lit at the light point to shade at the rim. The light has to lie inside the
// circle for the gradient to reach all of it: a light at 18, 3 is 10 from a centre at 24, 11,
// within a radius of 10.5.
void Painting::sphere(Point c, double radius, Point light, Rgb lit, Rgb shade)
{
    cairo_pattern_t *p = cairo_pattern_create_radial(light.x, light.y, 0, c.x, c.y, radius);
    cairo_pattern_add_color_stop_rgb(p, 0, lit.r / 255.0, lit.g / 255.0, lit.b / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, shade.r / 255.0, shade.g / 255.0, shade.b / 255.0);
    cairo_new_path(cr_);
    cairo_arc(cr_, c.x, c.y, radius, 0, 2 * kPi);
    cairo_set_source(cr_, p);
    cairo_fill(cr_);
    // Drops only this function's reference; the context keeps its own while the pattern is its
    // source.
    cairo_pattern_destroy(p);
}

void Painting::shaded_disc(Point c, double radius, Rgb centre, Rgb edge)
{
    sphere(c, radius, c, centre, edge);
}

Label Painting::text(const std::string &s, Point centre, double size, Rgb colour, Face face)
{
    cairo_set_font_face(cr_, font_face(face));
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t ink;
    cairo_text_extents(cr_, s.c_str(), &ink);
    // Whole-pixel origins keep equal digits looking equal everywhere.
    const double x = std::round(centre.x - ink.width / 2 - ink.x_bearing);
    // The bearing leads from the origin to the ink's edge and is negative above the baseline. For
    // ink 14 high with a bearing of -14, a centre at 50 puts the baseline at 57 and the ink from
    // 43 to 57.
    const double y = std::round(centre.y - ink.height / 2 - ink.y_bearing);
    cairo_move_to(cr_, x, y);
    set_colour(colour);
    cairo_show_text(cr_, s.c_str());
    // cairo_show_text leaves a current point after the last letter, which would otherwise stay in
    // the path.
    cairo_new_path(cr_);
    // Measured from the rounded origin, so the box is where the ink really went, up to half a
    // pixel off the requested centre.
    const double left = x + ink.x_bearing, top = y + ink.y_bearing;
    return {s, {left, top, left + ink.width, top + ink.height}};
}

// Only the position follows the angle; the text itself stays upright, with the middle of its ink
// on the circle.
Label Painting::text_at(const std::string &s, Point c, double deg, double r, double size, Rgb colour)
{
    return text(s, on_circle(c, deg, r), size, colour);
}

} // namespace painter
