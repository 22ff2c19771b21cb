/*
 * Brings PNG files and xwd dumps into one pixel form, 0xRRGGBB in an Image, so that pictures from
 * both sources can be compared directly. read_png_file lets libpng do the decoding, while
 * parse_xwd reads the header itself, checks the sizes and assembles each pixel from its bytes and
 * colour masks. count_differences then compares two such images pixel by pixel.
 */
#include "image.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>

namespace windowtest {

namespace {

uint32_t big_endian32(const std::string &b, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 | static_cast<uint8_t>(b[at + 3]);
}

// The 8-bit channel a colour mask selects.
uint32_t channel(uint32_t pixel, uint32_t mask)
{
    // __builtin_ctz is undefined for 0, and a zero mask would also lead to a division by zero
    // below.
    if (mask == 0)
        return 0;
    const int shift = __builtin_ctz(mask);
    const uint32_t v = (pixel & mask) >> shift;
    const uint32_t max = mask >> shift;
    // Scales to 0..255 with rounding. With mask 0xF800 the maximum is 31, so a value of 16 becomes
    // (16 * 255 + 15) / 31 = 132. The mask's bits must be adjacent.
    return max == 255 ? v : (v * 255 + max / 2) / max;
}

} // namespace

Image read_png_file(const std::string &path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        throw std::runtime_error(path + ": " + png.message);
    // Set between the two libpng calls: the first fills in the size, and the second converts to
    // the format asked for here. PNG_IMAGE_SIZE depends on it as well.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0)
        throw std::runtime_error(path + ": " + png.message);
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<uint32_t>(rgb[3 * i]) << 16 | static_cast<uint32_t>(rgb[3 * i + 1]) << 8 |
                          rgb[3 * i + 2];
    return image;
}

Image parse_xwd(const std::string &bytes)
{
    constexpr size_t kHeaderFields = 25;
    if (bytes.size() < kHeaderFields * 4)
        throw std::runtime_error("xwd dump: shorter than its header");
    uint32_t f[kHeaderFields];
    for (size_t i = 0; i < kHeaderFields; ++i)
        f[i] = big_endian32(bytes, i * 4);
    const uint32_t header_size = f[0], version = f[1], format = f[2], width = f[4], height = f[5];
    const uint32_t byte_order = f[7], bits_per_pixel = f[11], bytes_per_line = f[12];
    const uint32_t red_mask = f[14], green_mask = f[15], blue_mask = f[16], ncolors = f[19];
    constexpr uint32_t kZPixmap = 2, kVersion = 7;
    if (version != kVersion || format != kZPixmap || (bits_per_pixel != 32 && bits_per_pixel != 24))
        throw std::runtime_error("xwd dump: not a 24- or 32-bit ZPixmap");
    // The pixels start after the header, whose length the dump states itself, and a colour table
    // of 12 bytes per entry.
    const size_t data = static_cast<size_t>(header_size) + static_cast<size_t>(ncolors) * 12;
    // These checks keep every read in the loop below inside the buffer. The size limits come
    // first, so that width times bytes per pixel can't overflow. A row may be longer than its
    // pixels need: 3 pixels of 24 bits take 9 bytes, but bytes_per_line may be 12.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
        bytes.size() < data + static_cast<size_t>(bytes_per_line) * height ||
        bytes_per_line < width * (bits_per_pixel / 8))
        throw std::runtime_error("xwd dump: truncated or malformed");
    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<size_t>(width) * height);
    const size_t step = bits_per_pixel / 8;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = data + static_cast<size_t>(y) * bytes_per_line + x * step;
            // For 32 bits, the bytes 33 22 11 00 (hex) with byte_order 0 and 00 11 22 33 with any
            // other order both give 0x00112233.
            uint32_t pixel = 0;
            for (size_t k = 0; k < step; ++k) {
                const uint32_t byte = static_cast<uint8_t>(bytes[at + k]);
                // byte_order 0: least significant byte first.
                pixel |= byte_order == 0 ? byte << (8 * k) : byte << (8 * (step - 1 - k));
            }
            image.pixels[static_cast<size_t>(y) * width + x] =
                channel(pixel, red_mask) << 16 | channel(pixel, green_mask) << 8 | channel(pixel, blue_mask);
        }
    return image;
}

long count_differences(const Image &a, const Image &b, int x, int y, int w, int h)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    // A width of 0 selects the whole picture, whatever x, y and h say.
    if (w == 0) {
        x = y = 0;
        w = a.width;
        h = a.height;
    }
    long n = 0;
    // The rectangle is clipped to the picture: x = -5 with w = 10 compares columns 0 to 4, and one
    // wholly outside gives 0.
    for (int j = std::max(0, y); j < std::min(a.height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(a.width, x + w); ++i)
            n += a.at(i, j) != b.at(i, j) ? 1 : 0;
    return n;
}

} // namespace windowtest
