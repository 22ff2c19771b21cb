// The variometer: its dial, the cover over the needle's root, the needle
// and the plain face disc.
#include "dial_colours.h"
#include "pictures.h"

namespace painter {

namespace {

using namespace dial;

constexpr int kSize = 255;
constexpr Point kFaceCentre{127.5, 127.5};
constexpr double kFaceRadius = 126.5;
constexpr Point kPivot{128, 128}; // the needle turns about the texture centre
constexpr double kZeroDeg = 270;  // 9 o'clock
// Marks for 1 to 5 units, degrees from the zero mark.
constexpr double kUnitDeg[] = {21, 42, 60, 79, 99};

void face(Painting &p)
{
    p.disc(kFaceCentre, kFaceRadius, kRim);
    p.disc(kFaceCentre, kFaceRadius - 3, kFace);
}

// The near-black hub and the bar from it to the right edge, on the dial and
// on the cover alike.
void hub_and_bar(Painting &p)
{
    cairo_t *cr = p.cr();
    cairo_save(cr);
    cairo_arc(cr, kFaceCentre.x, kFaceCentre.y, kFaceRadius, 0, 6.283185307179586);
    cairo_clip(cr);
    p.rect(kPivot.x, kPivot.y - 23, kSize - kPivot.x, 46, kHub);
    cairo_restore(cr);
    p.disc(kFaceCentre, 46.5, kHub);
}

// A small arrow along the scale, from `from_deg` to its head at `to_deg`.
void curved_arrow(Painting &p, double from_deg, double to_deg)
{
    constexpr double r = 62;
    const double dir = to_deg > from_deg ? 1 : -1;
    const double stem_end = to_deg - dir * 7;
    if (dir > 0)
        p.arc(kPivot, r, from_deg, stem_end, 2.5, kWhite);
    else
        p.arc(kPivot, r, stem_end, from_deg, 2.5, kWhite);
    p.polygon({on_circle(kPivot, to_deg, r), on_circle(kPivot, stem_end - dir, r - 5.5),
               on_circle(kPivot, stem_end - dir, r + 5.5)},
              kWhite);
}

Picture dial_picture()
{
    Painting p(kSize, kSize);
    face(p);
    std::vector<Label> labels;
    p.tick(kPivot, kZeroDeg, 96, 121, 5, kWhite);
    double previous = 0;
    for (int unit = 1; unit <= 5; ++unit) {
        const double at = kUnitDeg[unit - 1];
        const double half = (previous + at) / 2; // a short mark at every half unit
        for (double side : {1.0, -1.0}) {
            p.tick(kPivot, kZeroDeg + side * at, 101, 121, 3.5, kWhite);
            p.tick(kPivot, kZeroDeg + side * half, 111, 121, 2, kWhite);
        }
        previous = at;
    }
    labels.push_back(p.text_at("0", kPivot, kZeroDeg, 83, 23, kWhite));
    for (int unit : {2, 4, 5})
        for (double side : {1.0, -1.0})
            labels.push_back(
                p.text_at(std::to_string(unit), kPivot, kZeroDeg + side * kUnitDeg[unit - 1], 83, 23, kWhite));
    curved_arrow(p, 292, 324); // climb: up the scale
    curved_arrow(p, 248, 216); // sink: down the scale
    hub_and_bar(p);
    return finish(0x1000, p, labels);
}

Picture cover_picture()
{
    Painting p(kSize, kSize);
    hub_and_bar(p);
    return finish(0x1003, p);
}

// Pointing left at rotation 0: a bar 7 pixels thick on rows 124 to 130 from
// its base at x 130 to its tip at x 9, narrowing to a point over its last
// twenty pixels.
Picture needle_picture()
{
    Painting p(kSize, kSize);
    p.polygon({{131, 124}, {30, 124}, {9, 126}, {9, 129}, {30, 131}, {131, 131}}, kNeedle);
    return finish(0x2000, p);
}

Picture face_disc_picture()
{
    Painting p(kSize, kSize);
    p.disc(kFaceCentre, kFaceRadius, kNearBlack);
    return finish(0x2003, p);
}

} // namespace

std::vector<Picture> vario_pictures()
{
    std::vector<Picture> out;
    out.push_back(dial_picture());
    out.push_back(cover_picture());
    out.push_back(needle_picture());
    out.push_back(face_disc_picture());
    return out;
}

} // namespace painter
