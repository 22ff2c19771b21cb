// The airspeed indicator: a dial read twice round, in tens of km/h, and its
// needle.
#include <cmath>
#include <string>

#include "dial_colours.h"
#include "pictures.h"

namespace painter {

namespace {

using namespace dial;

constexpr Point kPivot{150.5, 150.5}; // the centre of pixel 150, 150
constexpr Rgb kGreen{44, 176, 70};
constexpr Rgb kYellow{236, 204, 44};
constexpr Rgb kRed{216, 44, 34};

// The needle's point table: km/h and the dial point the needle aims at.
struct ScalePoint {
    double kmh;
    int x, y;
};
constexpr ScalePoint kScale[] = {
    {0, 151, 287},  {50, 50, 250},   {60, 19, 204},   {70, 8, 150},    {80, 21, 96},
    {100, 97, 20},  {120, 207, 90},  {140, 284, 96},  {160, 282, 205}, {180, 240, 260},
    {200, 150, 290}, {225, 18, 215}, {250, 12, 105},  {275, 79, 24},   {300, 195, 14},
    {325, 275, 84}, {350, 285, 196}, {375, 255, 247}, {400, 148, 285}, {450, 140, 280},
};

// The direction the needle shows `kmh` at, clockwise from 12 o'clock: the
// table's directions seen from the pivot, made to increase, interpolated.
double direction_of(double kmh)
{
    double previous = -1, result = 0;
    for (size_t i = 0; i < std::size(kScale); ++i) {
        double d = std::atan2(kScale[i].x - 150.0, 150.0 - kScale[i].y) * 180 / 3.14159265358979323846;
        while (d < previous)
            d += 360;
        if (i > 0 && kmh <= kScale[i].kmh) {
            const double f = (kmh - kScale[i - 1].kmh) / (kScale[i].kmh - kScale[i - 1].kmh);
            return previous + (d - previous) * f;
        }
        previous = result = d;
    }
    return result;
}

Picture dial_picture()
{
    Painting p(302, 307);
    p.disc(kPivot, 150, kFace);
    std::vector<Label> labels;

    // Outer scale, first turn: a long mark and a number every 20 km/h from
    // 60 to 180, a short mark every 10 from 50 to 190.
    p.arc_band(kPivot, 145, 150, 330, 540, kGreen); // from 11 o'clock clockwise round to 6 o'clock
    for (int kmh = 50; kmh <= 190; kmh += 10) {
        const double deg = direction_of(kmh);
        const bool numbered = kmh >= 60 && kmh % 20 == 0;
        p.tick(kPivot, deg, numbered ? 127 : 135, 145.5, numbered ? 3.5 : 2, kWhite);
        if (numbered)
            labels.push_back(p.text_at(std::to_string(kmh / 10), kPivot, deg, 112, 22, kWhite));
    }
    // The green line from 6 o'clock in to the inner scale.
    p.line({kPivot.x, kPivot.y + 96}, {kPivot.x, kPivot.y + 146}, 3.5, kGreen);
    // The best-glide triangle just inside the green arc at half past 12.
    p.polygon({on_circle(kPivot, 16, 131), on_circle(kPivot, 14, 143), on_circle(kPivot, 18, 143)}, kYellow);

    // Inner scale, second turn: marks every 25 km/h, numbers every 50.
    p.arc_band(kPivot, 94, 98, 180, 360, kYellow); // 6 o'clock clockwise to 12 o'clock
    for (int kmh = 200; kmh <= 400; kmh += 25) {
        const bool numbered = kmh % 50 == 0;
        p.tick(kPivot, direction_of(kmh), numbered ? 80 : 86, 94, numbered ? 3.5 : 2, kWhite);
    }
    p.tick(kPivot, 0, 78, 100, 4.5, kRed);
    // 200 and 400 share 6 o'clock: 20 stands on the side the needle leaves
    // it towards 225, 40 on the side it arrives from 375, so they never meet.
    const struct {
        int kmh;
        double deg;
    } inner[] = {{200, direction_of(200) + 21}, {250, direction_of(250)}, {300, direction_of(300)},
                 {350, direction_of(350)},      {400, direction_of(400) - 22}};
    for (const auto &n : inner)
        labels.push_back(p.text_at(std::to_string(n.kmh / 10), kPivot, n.deg, 66, 20, kWhite));

    labels.push_back(p.text("km/h", {kPivot.x, kPivot.y + 26}, 15, kWhite, Face::Sans));
    labels.push_back(p.text("X10", {kPivot.x, kPivot.y + 45}, 15, kWhite, Face::Sans));
    p.shaded_disc(kPivot, 11, {70, 70, 76}, {34, 34, 38});
    return finish(0x1000, p, labels);
}

// Pointing right from its pivot 3, 3: a grey tail round the pivot to x 19,
// a white body 7 pixels tall from x 20 to 81 narrowing over its last
// pixels, and a thin white tip on row 3 out to x 114.
Picture needle_picture()
{
    Painting p(122, 7);
    p.disc({3.5, 3.5}, 3.5, {150, 150, 156});
    p.rect(3.5, 2, 16.5, 3, {150, 150, 156});
    p.polygon({{20, 0}, {70, 0}, {82, 2}, {82, 5}, {70, 7}, {20, 7}}, kNeedle);
    p.rect(82, 3, 33, 1, kNeedle);
    return finish(0x2000, p);
}

} // namespace

std::vector<Picture> airspeed_pictures()
{
    std::vector<Picture> out;
    out.push_back(dial_picture());
    out.push_back(needle_picture());
    return out;
}

} // namespace painter
