#include "framebuffer.h"

#include <png.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>

namespace panelhost {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A coordinate the host can draw at: NaN counts as 0 and anything far off
// the picture is held just outside it, so no conversion overflows.
int pixel_coordinate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v > 1e6)
        return 1000000;
    if (v < -1e6)
        return -1000000;
    return static_cast<int>(std::lround(v));
}

} // namespace

void Framebuffer::reset(int w, int h)
{
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * h, 0xFF000000u);
}

void blit(Framebuffer &fb, const Picture &picture, double x, double y)
{
    const int ox = pixel_coordinate(x), oy = pixel_coordinate(y);
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px) {
            const uint32_t c = picture.at(px, py);
            if (Picture::opaque(c))
                fb.put(ox + px, oy + py, c);
        }
}

void blit_rotated(Framebuffer &fb, const Picture &picture, double pivot_x, double pivot_y, double at_x,
                  double at_y, double clockwise_deg)
{
    if (picture.width == 0 || std::isnan(clockwise_deg) || std::isinf(clockwise_deg))
        return;
    const double ax = pixel_coordinate(at_x), ay = pixel_coordinate(at_y);
    const double a = clockwise_deg * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // The picture's reach around its pivot bounds the pixels to visit.
    const double reach = std::hypot(std::max(pivot_x, picture.width - pivot_x),
                                    std::max(pivot_y, picture.height - pivot_y)) + 1;
    const int x0 = std::max(0, static_cast<int>(ax - reach)), x1 = std::min(fb.width, static_cast<int>(ax + reach) + 1);
    const int y0 = std::max(0, static_cast<int>(ay - reach)), y1 = std::min(fb.height, static_cast<int>(ay + reach) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Turn the framebuffer point back into the picture.
            const double dx = x + 0.5 - ax, dy = y + 0.5 - ay;
            const double sx = c * dx + s * dy + pivot_x;
            const double sy = -s * dx + c * dy + pivot_y;
            const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            if (ix < 0 || iy < 0 || ix >= picture.width || iy >= picture.height)
                continue;
            const uint32_t px = picture.at(ix, iy);
            if (Picture::opaque(px))
                fb.put(x, y, px);
        }
}

bool write_png(const Framebuffer &fb, const std::string &path, std::string &error)
{
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        error = std::string("cannot open for writing: ") + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(fb.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "write failed";
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(fb.width), static_cast<png_uint_32>(fb.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < fb.height; ++y) {
        for (int x = 0; x < fb.width; ++x) {
            const uint32_t p = fb.at(x, y);
            row[3 * x] = static_cast<uint8_t>(p >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last bytes reach the file only when the stream is flushed and
    // closed; a full disk shows there.
    FILE *stream = file.release();
    const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    const int flush_errno = errno;
    const bool closed = std::fclose(stream) == 0;
    if (!flushed || !closed) {
        error = std::string("write failed: ") + std::strerror(flushed ? errno : flush_errno);
        return false;
    }
    return true;
}

} // namespace panelhost
