/*
 * Paints shapes and pixel text into a grid of one-byte palette indices and turns the result into
 * the bytes of a BMP file. Drawing calls get an index for their colour from ink() and pass pixels
 * to set(), which drops those off the canvas; fill() writes the grid directly. Later calls paint
 * over earlier ones without blending, so the order of calls decides what shows. bmp_file() reads
 * the grid and palette and changes neither.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace painter {

namespace {

// 5x7 glyphs, one byte a row, bit 4 leftmost.
struct Glyph {
    char c;
    std::array<uint8_t, 7> rows;
};

constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'g', {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E}}, {'h', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'i', {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E}}, {'k', {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12}},
    {'m', {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11}}, {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}},
    {'s', {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E}}, {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {' ', {0, 0, 0, 0, 0, 0, 0}},
};

// The search is case-sensitive. Null means the character has no drawing, and text() then leaves a
// blank cell. The pointer aims into the constant table, so it stays valid.
const Glyph *glyph(char c)
{
    for (const Glyph &g : kFont)
        if (g.c == c)
            return &g;
    return nullptr;
}

void put_u16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The low half goes first, which gives the little-endian order BMP needs whatever the host uses:
// 1078, or 0x436, becomes 36 04 00 00.
void put_u32(std::vector<uint8_t> &out, uint32_t v)
{
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

} // namespace

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 0)
{
    // Slot 0 is taken before ink() can run, so the zero-filled pixels of a new canvas read as
    // surround.
    palette_.push_back(kSurround);
}

uint8_t Canvas::ink(Rgb colour)
{
    for (size_t i = 0; i < palette_.size(); ++i)
        if (palette_[i].r == colour.r && palette_[i].g == colour.g && palette_[i].b == colour.b)
            return static_cast<uint8_t>(i);
    // An index has to fit one byte. With slot 0 taken by the surround, 255 further colours fit;
    // the next new one throws and leaves the palette as it was.
    if (palette_.size() >= 256)
        throw std::runtime_error("palette full");
    palette_.push_back(colour);
    return static_cast<uint8_t>(palette_.size() - 1);
}

void Canvas::set(int x, int y, uint8_t index)
{
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        pixels_[static_cast<size_t>(y) * width_ + x] = index;
}

void Canvas::fill(Rgb colour)
{
    std::fill(pixels_.begin(), pixels_.end(), ink(colour));
}

void Canvas::rect(int x, int y, int w, int h, Rgb colour)
{
    const uint8_t i = ink(colour);
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            set(xx, yy, i);
}

void Canvas::disc(double cx, double cy, double radius, Rgb colour)
{
    // ring() leaves out pixels at exactly the inner radius, so an inner radius of 0 would miss a
    // pixel centred on the disc's own centre, as happens with a disc at 14.5, 14.5.
    ring(cx, cy, -1.0, radius, colour);
}

void Canvas::ring(double cx, double cy, double inner, double outer, Rgb colour)
{
    const uint8_t i = ink(colour);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= outer && d > inner)
                set(x, y, i);
        }
}

void Canvas::line(double x0, double y0, double x1, double y1, double thickness, Rgb colour)
{
    const uint8_t i = ink(colour);
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // t is the place along the stroke nearest to the pixel, 0 at the start and 1 at the
            // end. Equal end points would divide by zero, so they take t = 0 and give a round dot.
            double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0.0;
            // Without the clamp the stroke would run on across the canvas. From 0, 0 to 10, 0 the
            // pixel centre 12.5, 0.5 gives t = 1.25, cut to 1, so it is measured from the end
            // point; this also makes the ends round.
            t = std::clamp(t, 0.0, 1.0);
            if (std::hypot(px - t * dx, py - t * dy) <= thickness / 2)
                set(x, y, i);
        }
}

void Canvas::triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgb colour)
{
    const uint8_t i = ink(colour);
    auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double a = edge(x0, y0, x1, y1, px, py);
            const double b = edge(x1, y1, x2, y2, px, py);
            const double c = edge(x2, y2, x0, y0, px, py);
            // The corners may be given in either turning direction: inside the vario's climb arrow
            // all three values are negative, inside its sink arrow all are positive. A zero, on an
            // edge, counts as inside.
            if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0))
                set(x, y, i);
        }
}

void Canvas::text(int x, int y, const std::string &s, int scale, Rgb colour)
{
    const uint8_t i = ink(colour);
    int cx = x;
    for (char c : s) {
        if (const Glyph *g = glyph(c))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row] & (0x10 >> col))
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx)
                                set(cx + col * scale + sx, y + row * scale + sy, i);
        // Five columns and one of gap, so 12 pixels at scale 2, whether or not the character was
        // found.
        cx += 6 * scale;
    }
}

std::vector<uint8_t> Canvas::bmp_file() const
{
    // Rounds the row up to a multiple of 4: a width of 255 gives 256, 302 gives 304.
    const uint32_t row_bytes = (static_cast<uint32_t>(width_) + 3u) & ~3u;
    const uint32_t pixel_offset = 14 + 40 + 256 * 4;
    const uint32_t file_size = pixel_offset + row_bytes * static_cast<uint32_t>(height_);
    std::vector<uint8_t> out;
    out.reserve(file_size);
    out.push_back('B');
    out.push_back('M');
    put_u32(out, file_size);
    put_u32(out, 0);
    put_u32(out, pixel_offset);
    put_u32(out, 40); // BITMAPINFOHEADER
    put_u32(out, static_cast<uint32_t>(width_));
    put_u32(out, static_cast<uint32_t>(height_)); // positive: bottom-up
    put_u16(out, 1);
    put_u16(out, 8);
    put_u32(out, 0); // BI_RGB, uncompressed
    put_u32(out, row_bytes * static_cast<uint32_t>(height_));
    // Pixels per metre, across and then down, about 72 to the inch.
    put_u32(out, 2835);
    put_u32(out, 2835);
    put_u32(out, 256);
    put_u32(out, 0);
    for (size_t i = 0; i < 256; ++i) {
        // All 256 entries are written because pixel_offset counts them; those not in use are
        // black.
        const Rgb c = i < palette_.size() ? palette_[i] : Rgb{};
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = height_ - 1; y >= 0; --y) {
        for (int x = 0; x < width_; ++x)
            out.push_back(at(x, y));
        for (uint32_t pad = static_cast<uint32_t>(width_); pad < row_bytes; ++pad)
            out.push_back(0);
    }
    return out;
}

} // namespace painter
