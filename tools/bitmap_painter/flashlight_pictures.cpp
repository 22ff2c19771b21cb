// The flashlight: the housing and the lamp turned left or right.
#include "pictures.h"

namespace painter {

namespace {

constexpr Point kCentre{24, 11};

void housing(Painting &p)
{
    p.sphere(kCentre, 10.5, {18, 3}, {226, 222, 212}, {74, 70, 64});
    p.sphere(kCentre, 8, {28, 15}, {112, 108, 100}, {46, 44, 40});
}

// The lamp body from the housing's middle down to the side it points to,
// its lens lit at the end.
void lamp(Painting &p, bool right)
{
    const Point tip{right ? 41.0 : 7.0, 16};
    p.line({kCentre.x, 9}, tip, 7, {34, 33, 31}, true);
    p.line({kCentre.x, 8}, {tip.x, tip.y - 1}, 2.5, {128, 124, 116}, true);
    p.disc(tip, 4.5, {210, 170, 60});
    p.shaded_disc(tip, 3.5, {255, 252, 226}, {255, 224, 120});
}

Picture housing_picture()
{
    Painting p(48, 22);
    housing(p);
    return finish(0x2000, p);
}

Picture lamp_picture(int id, bool right)
{
    Painting p(48, 22);
    housing(p);
    lamp(p, right);
    return finish(id, p);
}

} // namespace

std::vector<Picture> flashlight_pictures()
{
    std::vector<Picture> out;
    out.push_back(housing_picture());
    out.push_back(lamp_picture(0x1000, false));
    out.push_back(lamp_picture(0x1001, true));
    return out;
}

} // namespace painter
