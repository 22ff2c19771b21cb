/*
 * Builds a message in one string: the header is filled in first, libpng appends the compressed
 * rows behind it, and the encoding time is patched in last. Any libpng failure gives an empty
 * string, never a partial message. The decoder reads the same offsets and leaves the PNG alone.
 */
#include "rect_encoding.h"

#include <png.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace panelhost {

namespace {

// Low byte first: 800 is 0x0320 and is stored as 0x20, 0x03. Only the low 16 bits are kept, so
// values must lie within 0 to 65535.
void put16(std::string &out, size_t at, int v)
{
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

int get16(const std::string &in, size_t at)
{
    // Without the unsigned casts, a byte of 0x80 or more could become negative and spoil the upper
    // bits.
    return static_cast<unsigned char>(in[at]) | static_cast<unsigned char>(in[at + 1]) << 8;
}

void append_bytes(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<std::string *>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char *>(data), length);
}

void no_flush(png_structp) {}

// libpng does not allow its error handler to return, so this jumps back to the setjmp in
// encode_rect().
[[noreturn]] void fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void quiet(png_structp, png_const_charp) {}

} // namespace

std::string encode_rect(const RectHeader &h, const uint32_t *pixels, int stride)
{
    // Zero-filled, so the reserved bytes 10 and 11 go out as 0.
    std::string out(kRectHeaderBytes, '\0');
    out[0] = 1;
    out[1] = h.last ? 1 : 0;
    put16(out, 2, h.x);
    put16(out, 4, h.y);
    put16(out, 6, h.width);
    put16(out, 8, h.height);
    std::memcpy(&out[12], &h.frame, 4);
    std::memcpy(&out[16], &h.stamp_ms, 8);
    std::memcpy(&out[24], &h.composed_ms, 8);
    std::memcpy(&out[32], &h.started_ms, 8);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // Allocated before setjmp because a longjmp runs no destructors: the jump lands where row and
    // out are still in scope, and the return frees them.
    std::vector<uint8_t> row(static_cast<size_t>(h.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append_bytes, no_flush);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(h.width), static_cast<png_uint_32>(h.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h.height; ++y) {
        // The stride counts pixels, not bytes, and may exceed the width when the rectangle is cut
        // from a wider panel.
        const uint32_t *src = pixels + static_cast<size_t>(y) * stride;
        for (int x = 0; x < h.width; ++x) {
            // Alpha is dropped, which loses nothing as the pixels are opaque: 0xFF102030 becomes
            // the bytes 10 20 30.
            row[3 * x] = static_cast<uint8_t>(src[x] >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Taken after the last PNG byte so that it covers the compression.
    const double encoded_ms =
        std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::memcpy(&out[40], &encoded_ms, 8);
    return out;
}

bool decode_rect_header(const std::string &m, RectHeader &h)
{
    if (m.size() < kRectHeaderBytes || m[0] != 1)
        return false;
    h.last = m[1] != 0;
    h.x = get16(m, 2);
    h.y = get16(m, 4);
    h.width = get16(m, 6);
    h.height = get16(m, 8);
    std::memcpy(&h.frame, &m[12], 4);
    std::memcpy(&h.stamp_ms, &m[16], 8);
    std::memcpy(&h.composed_ms, &m[24], 8);
    std::memcpy(&h.started_ms, &m[32], 8);
    std::memcpy(&h.encoded_ms, &m[40], 8);
    return true;
}

} // namespace panelhost
