// dial_colours.h - the colours the three round instruments share.
#pragma once

#include "painting.h"

namespace painter::dial {

constexpr Rgb kFace{24, 24, 27};      // the dark dial face
constexpr Rgb kRim{58, 58, 63};       // a thin rim round the face
constexpr Rgb kHub{4, 2, 4};          // near-black parts that must still show
constexpr Rgb kNearBlack{1, 1, 1};
constexpr Rgb kWhite{240, 240, 240};  // marks and numbers
constexpr Rgb kNeedle{228, 228, 230};
constexpr Rgb kDarkGrey{72, 72, 76};

} // namespace painter::dial
