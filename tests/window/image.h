// image.h - RGB pictures for comparing what the X server shows with what
// the host wrote: PNG files and X window dumps (xwd's format).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace windowtest {

// 0xRRGGBB pixels, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads a PNG file; throws std::runtime_error naming the file.
Image read_png_file(const std::string &path);

// Parses the output of `xwd` (a TrueColor ZPixmap dump: a big-endian
// header, the colour table, then the pixels in the server's byte order).
// Throws std::runtime_error for anything else.
Image parse_xwd(const std::string &bytes);

// Pixels that differ between two pictures of the same size inside the
// rectangle x, y, w, h (the whole picture when w is 0); -1 for sizes that
// differ.
long count_differences(const Image &a, const Image &b, int x = 0, int y = 0, int w = 0, int h = 0);

} // namespace windowtest
