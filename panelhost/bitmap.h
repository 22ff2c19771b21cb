// bitmap.h - decoding the modules' BMP resources into RGBA pictures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "panel_abi.h"

namespace panelhost {

// A decoded picture, rows top to bottom, 0xAARRGGBB. Pure black (the
// surround that is not part of the picture) decodes as fully transparent.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    static bool opaque(uint32_t argb) { return (argb >> 24) != 0; }
};

// The smallest box holding every opaque pixel of the picture; 0 x 0 for
// a picture with none.
PIXBOX opaque_box(const Picture &picture);

// Decodes an uncompressed 8-bit palettized BMP file held in memory. Returns
// nothing, with `error` set, for anything else or for a truncated file.
std::optional<Picture> decode_bmp(const uint8_t *bytes, size_t size, std::string &error);

} // namespace panelhost
