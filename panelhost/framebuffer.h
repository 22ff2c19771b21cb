// framebuffer.h - the pixels of one drawn gauge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"

namespace panelhost {

// 0xAARRGGBB pixels, rows top to bottom; starts opaque black.
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    void reset(int w, int h);
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void put(int x, int y, uint32_t argb)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<size_t>(y) * width + x] = argb;
    }
};

// Draws the opaque pixels of `picture` with its top left at x, y.
void blit(Framebuffer &fb, const Picture &picture, double x, double y);

// Draws `picture` turned clockwise by `clockwise_deg` about its own point
// (pivot_x, pivot_y), which lands on (at_x, at_y) of the framebuffer.
void blit_rotated(Framebuffer &fb, const Picture &picture, double pivot_x, double pivot_y, double at_x,
                  double at_y, double clockwise_deg);

// Writes the framebuffer as a PNG file; returns false with `error` set.
bool write_png(const Framebuffer &fb, const std::string &path, std::string &error);

} // namespace panelhost
