// framebuffer.h - the pixels of one drawn gauge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"

namespace panelhost {

// Premultiplied 0xAARRGGBB pixels, rows top to bottom.
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    // Every pixel `fill` (opaque black unless told).
    void reset(int w, int h, uint32_t fill = 0xFF000000u);
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void put(int x, int y, uint32_t argb)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<size_t>(y) * width + x] = argb;
    }
};

// Writes the framebuffer as a PNG file; returns false with `error` set.
bool write_png(const Framebuffer &fb, const std::string &path, std::string &error);

} // namespace panelhost
