#include "bitmap.h"

#include <algorithm>

namespace panelhost {

namespace {

uint32_t u16(const uint8_t *p) { return p[0] | (p[1] << 8); }
uint32_t u32(const uint8_t *p) { return u16(p) | (u16(p + 2) << 16); }

} // namespace

std::optional<Picture> decode_bmp(const uint8_t *bytes, size_t size, std::string &error)
{
    if (size < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        error = "not a BMP file";
        return std::nullopt;
    }
    const uint32_t pixel_offset = u32(bytes + 10);
    const uint32_t header_size = u32(bytes + 14);
    const int32_t width = static_cast<int32_t>(u32(bytes + 18));
    const int32_t raw_height = static_cast<int32_t>(u32(bytes + 22));
    const uint32_t bits = u16(bytes + 28);
    const uint32_t compression = u32(bytes + 30);
    uint32_t colours = u32(bytes + 46);
    if (bits != 8 || compression != 0) {
        error = "not an uncompressed 8-bit picture";
        return std::nullopt;
    }
    if (width <= 0 || raw_height == 0 || width > 8192 || raw_height > 8192 || raw_height < -8192) {
        error = "picture size out of range";
        return std::nullopt;
    }
    if (colours == 0 || colours > 256)
        colours = 256;
    const bool bottom_up = raw_height > 0;
    const int height = bottom_up ? raw_height : -raw_height;
    const size_t palette_at = 14 + static_cast<size_t>(header_size);
    const size_t row_bytes = (static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3);
    if (palette_at + colours * 4 > size || pixel_offset + row_bytes * height > size) {
        error = "truncated picture";
        return std::nullopt;
    }
    uint32_t palette[256] = {};
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t *e = bytes + palette_at + 4 * i;
        const uint32_t rgb = (static_cast<uint32_t>(e[2]) << 16) | (e[1] << 8) | e[0];
        palette[i] = rgb == 0 ? 0u : (0xFF000000u | rgb);
    }
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const int source_row = bottom_up ? height - 1 - y : y;
        const uint8_t *row = bytes + pixel_offset + row_bytes * source_row;
        for (int x = 0; x < width; ++x)
            picture.pixels[static_cast<size_t>(y) * width + x] = palette[row[x]];
    }
    return picture;
}

PIXBOX opaque_box(const Picture &picture)
{
    int x0 = picture.width, y0 = picture.height, x1 = -1, y1 = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (Picture::opaque(picture.at(x, y))) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

} // namespace panelhost
