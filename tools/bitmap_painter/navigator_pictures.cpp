// The navigator unit: its front and the icon strips of its screen.
#include "pictures.h"

namespace painter {

namespace {

constexpr Rgb kScreen{165, 165, 165};   // the screen window; the text fields' background
constexpr Rgb kIconGrey{162, 162, 162}; // the icons' background
constexpr Rgb kMark{16, 16, 16};        // the icons' marks, as dark as the screen's text
constexpr Rgb kLettering{226, 226, 226};
constexpr double kPi = 3.14159265358979323846;

void rounded_rect_path(cairo_t *cr, double x, double y, double w, double h, double r)
{
    cairo_new_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// A rounded box filled from `top` colour at its top to `bottom` at its foot.
void rounded_box(Painting &p, double x, double y, double w, double h, double r, Rgb top, Rgb bottom)
{
    cairo_t *cr = p.cr();
    rounded_rect_path(cr, x, y, w, h, r);
    cairo_pattern_t *g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r / 255.0, top.g / 255.0, top.b / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r / 255.0, bottom.g / 255.0, bottom.b / 255.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A round push button: a light rim and a dark cap, lit from above.
void button(Painting &p, Point c)
{
    p.disc(c, 16.5, {112, 114, 120});
    p.sphere(c, 15, {c.x - 4, c.y - 6}, {62, 62, 68}, {14, 14, 16});
}

Picture front()
{
    Painting p(315, 315);
    std::vector<Label> labels;
    rounded_box(p, 3, 3, 309, 309, 16, {96, 98, 104}, {40, 42, 46});
    rounded_box(p, 7, 7, 301, 301, 13, {66, 68, 73}, {50, 52, 56});
    // The screen sits in a dark recess.
    rounded_box(p, 25, 72, 264, 172, 6, {20, 20, 22}, {34, 34, 37});
    p.rect(32, 79, 250, 158, kScreen);

    // ON and GO with their lettering outside; the logo and the product
    // label between them.
    button(p, {108, 31});
    button(p, {205, 31});
    labels.push_back(p.text("ON", {74, 31}, 17, kLettering));
    labels.push_back(p.text("GO", {240, 31}, 17, kLettering));
    p.ring({156.5, 25}, 8.5, 11.5, kLettering);
    p.polygon({{156.5, 15.5}, {161.5, 29}, {156.5, 26}, {151.5, 29}}, kLettering);
    labels.push_back(p.text("ROUTICA", {156.5, 50}, 11, kLettering));

    // The four arrow buttons along the bottom and their marks.
    for (double x : {38.0, 119.0, 194.0, 274.0})
        button(p, {x, 284});
    p.polygon({{31, 256}, {45, 249}, {45, 263}}, kLettering);   // left, above the first
    p.polygon({{92, 277}, {99, 290}, {85, 290}}, kLettering);   // up, left of the second
    p.polygon({{214, 278}, {228, 278}, {221, 291}}, kLettering); // down, right of the third
    p.polygon({{281, 256}, {267, 249}, {267, 263}}, kLettering); // right, above the fourth
    return finish(0x1000, p, labels);
}

Picture blank_icon(int id, int w, int h)
{
    Painting p(w, h);
    p.fill(kIconGrey);
    return finish(id, p);
}

// Course arrow picture n: 0 empty, 5 the centre bar alone, 1 to 4 the bar
// with 4 to 1 chevrons pointing left, 6 to 9 with 1 to 4 pointing right.
// The outermost chevron is the largest.
Picture arrow(int n)
{
    Painting p(157, 17);
    p.fill(kIconGrey);
    if (n > 0) {
        p.rect(76, 1, 5, 15, kMark);
        const int chevrons = n < 5 ? 5 - n : n - 5;
        const double side = n < 5 ? -1 : 1;
        cairo_t *cr = p.cr();
        for (int k = 0; k < chevrons; ++k) {
            const double size = 4.0 + k;
            const double tip = 78.5 + side * (14 + 17 * k);
            const double back = tip - side * (size + 2);
            cairo_new_path(cr);
            cairo_move_to(cr, back, 8.5 - size);
            cairo_line_to(cr, tip, 8.5);
            cairo_line_to(cr, back, 8.5 + size);
            cairo_set_line_width(cr, 2.6);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            cairo_set_source_rgb(cr, kMark.r / 255.0, kMark.g / 255.0, kMark.b / 255.0);
            cairo_stroke(cr);
        }
    }
    return finish(0x2000 + 3 * n, p);
}

// Eight satellites, a square body with four corner panels each, in two
// rows of four.
Picture satellites()
{
    Painting p(49, 27);
    p.fill(kIconGrey);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) {
            const double x = 2 + col * 12, y = 2 + row * 13;
            p.rect(x + 3, y + 3, 4, 4, kMark);
            for (double dx : {0.0, 8.0})
                for (double dy : {0.0, 8.0})
                    p.rect(x + dx, y + dy, 2, 2, kMark);
        }
    return finish(0x6003, p);
}

Picture lettered(int id, int w, int h, const std::string &text, double size)
{
    Painting p(w, h);
    p.fill(kIconGrey);
    Label l = p.text(text, {w / 2.0, h / 2.0}, size, kMark);
    return finish(id, p, {l});
}

} // namespace

std::vector<Picture> navigator_pictures()
{
    std::vector<Picture> out;
    out.push_back(front());
    for (int n = 0; n < 10; ++n)
        out.push_back(arrow(n));
    out.push_back(blank_icon(0x3000, 25, 17));
    out.push_back(lettered(0x3003, 25, 17, "Brg", 11));
    out.push_back(lettered(0x3006, 25, 17, "V", 16));
    out.push_back(blank_icon(0x4000, 33, 17));
    out.push_back(lettered(0x4003, 33, 17, "Dist", 11));
    out.push_back(blank_icon(0x5000, 26, 17));
    out.push_back(lettered(0x5003, 26, 17, "Trk", 11));
    out.push_back(blank_icon(0x6000, 49, 27));
    out.push_back(satellites());
    return out;
}

} // namespace painter
