// picture_lookup.h - the painter's pictures by module and id, and what the
// picture tests ask of a pixel.
#pragma once

#include <ostream>
#include <string>

#include "pictures.h"

namespace painter {
// Colours in test messages.
inline void PrintTo(const Rgb &c, std::ostream *os)
{
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
} // namespace painter

namespace picturetest {

// Picture `id` of `module`, painted once per test program.
const painter::Picture &picture(const std::string &module, int id);

inline int luminance(painter::Rgb c)
{
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

// A light mark or number on a dark face.
inline bool bright(painter::Rgb c)
{
    return luminance(c) > 170;
}

} // namespace picturetest
