// canvas.h - an 8-bit palettized picture and the few drawing operations the
// gauge pictures are painted with.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace painter {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// Pure black is the surround that is not part of a picture; dark areas that
// must show use near-black instead.
constexpr Rgb kSurround{0, 0, 0};
constexpr Rgb kNearBlack{1, 1, 1};

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // Palette index for a colour, adding it on first use (256 at most).
    uint8_t ink(Rgb colour);

    void fill(Rgb colour);
    void rect(int x, int y, int w, int h, Rgb colour);
    void disc(double cx, double cy, double radius, Rgb colour);
    void ring(double cx, double cy, double inner, double outer, Rgb colour);
    // A straight stroke of the given thickness.
    void line(double x0, double y0, double x1, double y1, double thickness, Rgb colour);
    void triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgb colour);
    // Text in a 5x7 pixel font scaled by `scale`, top left at x, y.
    void text(int x, int y, const std::string &s, int scale, Rgb colour);

    void set(int x, int y, uint8_t index);
    uint8_t at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const std::vector<Rgb> &palette() const { return palette_; }

    // The picture as a Windows BMP file: 8 bits per pixel, 256-entry
    // palette, uncompressed, bottom-up rows padded to 4 bytes.
    std::vector<uint8_t> bmp_file() const;

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    std::vector<Rgb> palette_;
};

} // namespace painter
