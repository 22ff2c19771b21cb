// The three round instruments: dials, needles, covers and the slip ball.
#include <cmath>

#include "pictures.h"

namespace painter {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr Rgb kFace{18, 18, 20};
constexpr Rgb kHub{4, 2, 4};
constexpr Rgb kWhite{235, 235, 235};
constexpr Rgb kLightGrey{200, 200, 200};
constexpr Rgb kDarkGrey{70, 70, 72};
constexpr Rgb kGlass{170, 190, 180};
constexpr Rgb kGreen{40, 170, 60};
constexpr Rgb kYellow{230, 200, 40};
constexpr Rgb kRed{210, 40, 30};

// A tick from radius r0 to r1 at `deg` degrees clockwise from 12 o'clock.
void tick(Canvas &c, double cx, double cy, double deg, double r0, double r1, double width, Rgb colour)
{
    // Sine gives x and minus cosine gives y because y grows downward: 270 degrees points left.
    // Angles below 0 or above 360 work too, so callers can add offsets freely.
    const double a = deg * kPi / 180.0;
    c.line(cx + r0 * std::sin(a), cy - r0 * std::cos(a), cx + r1 * std::sin(a), cy - r1 * std::cos(a), width,
           colour);
}

void label_at(Canvas &c, double cx, double cy, double deg, double r, const std::string &s, Rgb colour)
{
    const double a = deg * kPi / 180.0;
    // At scale 2 a character advances 12 pixels and the last one's gap of 2 is not part of the
    // width: "12" is 22 wide. Half of that, and 7 of the 14 pixels of height, move the text's top
    // left corner so that the label is centred on its point.
    const int w = static_cast<int>(s.size()) * 12 - 2;
    c.text(static_cast<int>(cx + r * std::sin(a)) - w / 2, static_cast<int>(cy - r * std::cos(a)) - 7, s, 2,
           colour);
}

Canvas vario_dial()
{
    Canvas c(255, 255);
    c.disc(127.5, 127.5, 126.5, kFace);
    // Zero mark at 9 o'clock (270 degrees clockwise from 12); climb upward.
    const double marks[] = {0, 21, 42, 60, 79, 99};
    // i is both the index into marks and the value shown, so the table needs one angle for each
    // whole number from 0 to 5, measured from the zero mark. Value 5 lies at 270 + 99 = 369, which
    // is 9 degrees past 12 o'clock, and at 171 on the sink side.
    for (int i = 0; i < 6; ++i) {
        tick(c, 127.5, 127.5, 270 + marks[i], 100, 122, 3, kWhite);
        if (i > 0)
            tick(c, 127.5, 127.5, 270 - marks[i], 100, 122, 3, kWhite);
    }
    label_at(c, 127.5, 127.5, 270, 86, "0", kWhite);
    const int labelled[] = {2, 4, 5};
    for (int i : labelled) {
        label_at(c, 127.5, 127.5, 270 + marks[i], 86, std::to_string(i), kWhite);
        label_at(c, 127.5, 127.5, 270 - marks[i], 86, std::to_string(i), kWhite);
    }
    c.triangle(70, 70, 64, 80, 76, 80, kWhite);   // climb arrow
    c.triangle(70, 185, 64, 175, 76, 175, kWhite); // sink arrow
    c.disc(127.5, 127.5, 46.5, kHub);
    c.rect(127, 105, 127, 46, kHub);
    return c;
}

// Repeats the two hub shapes that end vario_dial(), on an otherwise surround-coloured canvas; a
// change to one has to be made in the other for them to keep matching.
Canvas vario_cover()
{
    Canvas c(255, 255);
    c.disc(127.5, 127.5, 46.5, kHub);
    c.rect(127, 105, 127, 46, kHub);
    return c;
}

Canvas vario_needle()
{
    // Rows 124 to 130 are centred on 127.5, the dial's centre, and the needle reaches left from
    // there towards the zero mark at 9 o'clock.
    Canvas c(255, 255);
    c.rect(9, 124, 122, 7, kLightGrey);
    return c;
}

Canvas face_disc()
{
    Canvas c(255, 255);
    c.disc(127, 127, 126.5, kNearBlack);
    return c;
}

Canvas turn_dial()
{
    Canvas c(255, 255);
    c.disc(127.5, 127.5, 126.5, kFace);
    const double marks[] = {-39, -18, 18, 39};
    for (double m : marks)
        tick(c, 125, 135, m, 95, 118, 6, kWhite);
    // The glass tube, its ends a little higher than its middle.
    for (int x = 23; x <= 228; ++x) {
        // The cast drops the fraction, so the top of the tube is row 177 near the middle and row
        // 175 at the ends; x = 23 gives the full rise of 3.
        const double rise = std::abs(x - 126.5) / 103.5 * 3.0;
        c.rect(x, static_cast<int>(178 - rise), 1, 31, kGlass);
    }
    // The two lines go on after the glass, which would cover them. Columns 111 to 142 stay free
    // between them, 32 pixels for a ball 29 wide.
    c.rect(109, 178, 2, 31, kDarkGrey);
    c.rect(143, 178, 2, 31, kDarkGrey);
    return c;
}

Canvas turn_needle()
{
    Canvas c(255, 255);
    c.rect(120, 20, 15, 81, kWhite);
    c.rect(120, 101, 15, 41, kDarkGrey);
    return c;
}

Canvas slip_ball()
{
    Canvas c(29, 29);
    c.disc(14.5, 14.5, 14, {40, 40, 42});
    c.disc(10, 10, 5, {90, 90, 94});
    return c;
}

Canvas turn_backing()
{
    Canvas c(255, 255);
    // Near-black takes a palette slot of its own, so no pixel is left at the surround's index 0.
    c.fill(kNearBlack);
    return c;
}

Canvas airspeed_dial()
{
    Canvas c(302, 307);
    c.disc(150.5, 150.5, 150, kFace);
    // Outer scale: 60..180 km/h in tens; inner: 200..400 in 25s.
    const struct {
        // Angles run on past a full turn instead of starting again at 0: 120 km/h at 404 is drawn
        // at 44 degrees.
        int kmh;
        double deg;
    } outer[] = {{60, 248}, {80, 293}, {100, 338}, {120, 404}, {140, 428}, {160, 473}, {180, 501}};
    for (const auto &o : outer) {
        tick(c, 150.5, 150.5, o.deg, 128, 146, 3, kWhite);
        label_at(c, 150.5, 150.5, o.deg, 114, std::to_string(o.kmh / 10), kWhite);
    }
    const struct {
        int kmh;
        double deg;
    } inner[] = {{200, 180}, {250, 288}, {300, 378}, {350, 469}, {400, 541}};
    for (const auto &i : inner) {
        tick(c, 150.5, 150.5, i.deg, 80, 94, 3, kWhite);
        label_at(c, 150.5, 150.5, i.deg, 66, std::to_string(i.kmh / 10), kWhite);
    }
    // Painted after the marks, the ring covers their rounded outer ends, which reach 1.5 pixels
    // past radius 146.
    c.ring(150.5, 150.5, 146, 150, kGreen);
    c.line(150.5, 296, 150.5, 236, 3, kGreen);
    c.ring(150.5, 150.5, 94, 98, kYellow);
    // Has to follow the yellow ring, since it crosses it from radius 80 to 98.
    tick(c, 150.5, 150.5, 0, 80, 98, 4, kRed);
    c.triangle(168, 12, 176, 12, 172, 20, kYellow);
    c.text(127, 166, "km/h", 2, kWhite);
    c.text(133, 184, "X10", 2, kWhite);
    return c;
}

Canvas airspeed_needle()
{
    Canvas c(122, 7);
    // Tail, body and tip meet without overlap at x 20 and 82. The tip lies on row 3, the middle of
    // the seven, and columns 115 to 121 stay surround.
    c.rect(0, 2, 20, 3, kDarkGrey);
    c.rect(20, 0, 62, 7, kWhite);
    c.rect(82, 3, 33, 1, kWhite);
    return c;
}

} // namespace

// An id is unique only within its own list: 0x1000 is the dial in each of the three.
std::vector<Picture> vario_pictures()
{
    return {{0x1000, vario_dial()}, {0x1003, vario_cover()}, {0x2000, vario_needle()}, {0x2003, face_disc()}};
}

std::vector<Picture> turn_pictures()
{
    return {{0x1000, turn_dial()}, {0x1003, slip_ball()}, {0x2000, turn_needle()}, {0x2003, turn_backing()}};
}

std::vector<Picture> airspeed_pictures()
{
    return {{0x1000, airspeed_dial()}, {0x2000, airspeed_needle()}};
}

} // namespace painter
