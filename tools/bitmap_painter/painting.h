// painting.h - a picture drawn with cairo in full colour and with coverage,
// and the few shapes the gauge pictures are made of.
//
// Angles are in degrees clockwise from 12 o'clock, as a dial is read.
// Everything is drawn anti-aliased; where nothing is drawn the picture stays
// transparent, which becomes the surround of the palette picture.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace painter {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb &) const = default;
};

struct Point {
    double x = 0, y = 0;
};

// A rectangle in picture pixels; right and bottom are exclusive.
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool overlaps(const Box &o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// A text drawn on a picture and the box its ink covers.
struct Label {
    std::string text;
    Box box;
};

enum class Face { Sans, SansBold };

// The point at `deg` and distance r from centre c.
Point on_circle(Point c, double deg, double r);

class Painting {
public:
    Painting(int width, int height);
    ~Painting();
    Painting(const Painting &) = delete;
    Painting &operator=(const Painting &) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t *cr() { return cr_; }

    // Premultiplied 0xAARRGGBB of pixel x, y (after flush()).
    uint32_t argb(int x, int y) const;
    void flush();

    void fill(Rgb colour);
    void rect(double x, double y, double w, double h, Rgb colour);
    void disc(Point c, double radius, Rgb colour);
    void ring(Point c, double inner, double outer, Rgb colour);
    // A band between two radii from `from_deg` clockwise to `to_deg`.
    void arc_band(Point c, double inner, double outer, double from_deg, double to_deg, Rgb colour);
    // A stroked arc of radius r from `from_deg` clockwise to `to_deg`.
    void arc(Point c, double r, double from_deg, double to_deg, double width, Rgb colour);
    void polygon(const std::vector<Point> &points, Rgb colour);
    void line(Point a, Point b, double width, Rgb colour, bool round_caps = false);
    // A radial mark from radius r0 to r1.
    void tick(Point c, double deg, double r0, double r1, double width, Rgb colour);
    // A disc shaded as a sphere lit from `light` (a point inside it).
    void sphere(Point c, double radius, Point light, Rgb lit, Rgb shade);
    // A disc with a radial gradient from the centre outward.
    void shaded_disc(Point c, double radius, Rgb centre, Rgb edge);

    // Text of `size` pixels, its ink centred on `centre`; returns where it landed.
    Label text(const std::string &s, Point centre, double size, Rgb colour, Face face = Face::SansBold);
    // Text centred on the point at `deg`, radius r from c.
    Label text_at(const std::string &s, Point c, double deg, double r, double size, Rgb colour);

private:
    void set_colour(Rgb colour);

    int width_;
    int height_;
    cairo_surface_t *surface_;
    cairo_t *cr_;
};

} // namespace painter
