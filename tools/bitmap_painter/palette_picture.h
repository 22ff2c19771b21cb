// palette_picture.h - a painting reduced to the modules' picture format:
// 8 bits per pixel over a 256-entry palette, written as a BMP file.
//
// Index 0 is pure black, the surround the host leaves transparent; no other
// entry is pure black, so everything painted stays visible (the darkest
// painted colour is near-black (1, 1, 1)).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "painting.h"

namespace painter {

struct PalettePicture {
    int width = 0;
    int height = 0;
    std::array<Rgb, 256> palette{};
    std::vector<uint8_t> pixels; // rows top to bottom

    uint8_t index(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    Rgb colour(int x, int y) const { return palette[index(x, y)]; }
    bool surround(int x, int y) const { return index(x, y) == 0; }

    // The picture as a Windows BMP file: 8 bits per pixel, 256-entry
    // palette, uncompressed, bottom-up rows padded to 4 bytes.
    std::vector<uint8_t> bmp_file() const;
    // The picture as a PNG file to look at, the surround transparent.
    bool write_png(const std::string &path) const;
};

// Reduces a painting to a palette picture. A pixel less than half covered
// is surround; a pixel at least half covered takes its own colour, without
// the surround mixed in, so no dark fringe forms where a shape meets the
// surround. The most used colours are kept exactly (flat faces, the
// navigator's screen grey); the rest share the remaining entries by median
// cut.
PalettePicture to_palette(Painting &painting);

} // namespace painter
