// rect_encoding.h - one changed rectangle of the panel as the page gets
// it: a small fixed header, then the rectangle's pixels as a PNG.
//
// Why PNG: it is lossless (the page must show the panel's exact pixels),
// the browser decodes it natively off its main thread (createImageBitmap),
// and libpng is already in the host. Measured on the demo panel in flight:
// it holds 1321 colours (antialiased needles and digits), so an 8-bit
// palette cannot be exact; run-length coding of its pixels gives 26460
// runs, about 105 kB against 67 kB of PNG for the whole panel. WebP would
// add a library for a lossless mode not measured here.
#pragma once

#include <cstdint>
#include <string>

namespace panelhost {

// The header, little-endian, 48 bytes:
//   u8 kind (1: rectangle), u8 last (1 on the last rectangle of an update),
//   u16 x, u16 y, u16 width, u16 height, u16 reserved,
//   u32 frame number, f64 stamp (wall-clock ms of the frame's newest input),
//   f64 composed (wall-clock ms the frame was handed to the server),
//   f64 started (wall-clock ms the frame began), f64 encoded (wall-clock ms
//   this rectangle's PNG was made): the stages a benchmark follows.
constexpr size_t kRectHeaderBytes = 48;

struct RectHeader {
    bool last = false;
    int x = 0, y = 0, width = 0, height = 0;
    uint32_t frame = 0;
    double stamp_ms = 0;
    double composed_ms = 0;
    double started_ms = 0;
    double encoded_ms = 0; // set by encode_rect()
};

// `pixels`: premultiplied opaque 0xAARRGGBB, `stride` pixels a row, from
// the rectangle's top-left pixel. zlib level 1: the panel's flat areas
// compress nearly as well as at the default level, in a third of the time.
std::string encode_rect(const RectHeader &header, const uint32_t *pixels, int stride);

// Reads a header back (the tests and the benchmark); false when short.
bool decode_rect_header(const std::string &message, RectHeader &header);

} // namespace panelhost
