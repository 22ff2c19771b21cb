// The flashlight: the housing and the lamp turned left or right.
#include "pictures.h"

namespace painter {

namespace {

constexpr Rgb kHousing{96, 92, 84};
constexpr Rgb kHousingRim{150, 146, 138};
constexpr Rgb kLamp{60, 58, 56};
constexpr Rgb kLens{255, 240, 170};

Canvas housing()
{
    Canvas c(48, 22);
    c.disc(24, 11, 10.5, kHousingRim);
    c.disc(24, 11, 8.5, kHousing);
    return c;
}

// The lamp body across the housing, its lit lens at the end it points to.
Canvas lamp(bool right)
{
    Canvas c = housing();
    const double tip_x = right ? 42 : 6;
    c.line(24, 8, tip_x, 16, 7, kLamp);
    c.disc(tip_x, 16, 4, kLens);
    return c;
}

} // namespace

std::vector<Picture> flashlight_pictures()
{
    return {{0x2000, housing()}, {0x1000, lamp(false)}, {0x1001, lamp(true)}};
}

} // namespace painter
