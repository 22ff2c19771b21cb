/*
 * Draws a text by filling its box, choosing a font size that suits the box, measuring the whole
 * line, and then compositing each glyph's alpha mask in the text colour. Sizes, glyphs and colour
 * sources are kept in maps, so a repeated draw mostly looks things up. The FreeType face has one
 * current size, shared by all callers, so select() has to run before a glyph is loaded or metrics
 * are read.
 */
#include "text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace panelhost {

namespace {

uint32_t argb_of(uint32_t colorref)
{
    // COLORREF order is 0x00BBGGRR.
    const uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
    // The top byte of the input is dropped and alpha is always opaque: 0x00112233 becomes
    // 0xFF332211.
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

} // namespace

std::string default_font_path()
{
    // A variable that is set but empty counts as unset. The path is not checked here; one that
    // cannot be opened shows up in the constructor.
    if (const char *env = std::getenv("PANELHOST_FONT"); env != nullptr && *env != '\0')
        return env;
    // The panels' screens use the "Terminal" bold bitmap face: a fixed
    // cell, square pixels, no anti-aliasing. Terminus Bold is a bitmap
    // terminal face of the same kind (hand-tuned strikes from 12 to 32
    // pixels), so the navigator's screen reads like the original: crisp
    // monospaced cells instead of a smoothed outline font.
    const char *terminus = "/usr/share/fonts/opentype/terminus/terminus-bold.otb";
    if (access(terminus, R_OK) == 0)
        return terminus;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
}

TextRenderer::TextRenderer(const std::string &font_path)
{
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        std::fprintf(stderr, "panelhost: FreeType cannot start; texts are not drawn\n");
        return;
    }
    if (FT_New_Face(library_, font_path.c_str(), 0, &face_) != 0) {
        face_ = nullptr;
        std::fprintf(stderr, "panelhost: cannot open font %s; texts are not drawn\n", font_path.c_str());
    }
}

TextRenderer::~TextRenderer()
{
    glyphs_.clear();
    scratch_ = {};
    // The face goes before the library, because closing the library also destroys the faces that
    // belong to it.
    if (face_ != nullptr)
        FT_Done_Face(face_);
    if (library_ != nullptr)
        FT_Done_FreeType(library_);
}

const TextRenderer::Size &TextRenderer::size_for(const ELEMENT_STRING &e)
{
    // The three numbers share one key without overlapping as long as the height and the character
    // count stay below 2^20.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(e.size.x)) << 40) ^
                         (static_cast<uint64_t>(static_cast<uint32_t>(e.size.y)) << 20) ^
                         static_cast<uint32_t>(e.char_count);
    if (const auto it = sizes_.find(key); it != sizes_.end())
        return it->second;
    Size s;
    const int chars = std::max(1, e.char_count);
    // A scalable face in a box of 120 x 30 for 10 characters gets min(30 * 2 / 3, 120 * 10 / 60) =
    // 20 pixels, and never less than 6.
    if (FT_IS_SCALABLE(face_)) {
        // char_count characters across the box and one line in its height.
        s.pixels = std::max(6, std::min(e.size.y * 2 / 3, e.size.x * 10 / (6 * chars)));
    } else {
        // The largest strike that leaves a margin in the box's height and
        // fits char_count cells across; else the smallest there is.
        int best = -1, smallest = -1;
        for (int i = 0; i < face_->num_fixed_sizes; ++i) {
            const FT_Bitmap_Size &b = face_->available_sizes[i];
            if (smallest < 0 || b.height < face_->available_sizes[smallest].height)
                smallest = i;
            // A box 24 high admits strikes up to 20 pixels; among those that also fit across, the
            // tallest wins.
            if (b.height <= e.size.y - 4 && b.width * chars <= e.size.x &&
                (best < 0 || b.height > face_->available_sizes[best].height))
                best = i;
        }
        s.strike = best >= 0 ? best : smallest;
        s.pixels = s.strike >= 0 ? face_->available_sizes[s.strike].height : 12;
    }
    // Forgetting the current size makes select() really set the face, so that the metrics read
    // next belong to this size.
    selected_ = 0;
    select(s);
    // FreeType gives metrics in 1/64 pixel, hence the shift by 6. The descender is normally
    // negative, so the line height is ascender - descender.
    s.ascender = static_cast<int>(face_->size->metrics.ascender >> 6);
    s.descender = static_cast<int>(face_->size->metrics.descender >> 6);
    return sizes_.emplace(key, s).first->second;
}

void TextRenderer::select(const Size &s)
{
    if (selected_ == s.pixels)
        return;
    if (s.strike >= 0)
        FT_Select_Size(face_, s.strike);
    else
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(s.pixels));
    selected_ = s.pixels;
}

void TextRenderer::rasterize(unsigned char ch, Glyph &out)
{
    // A character that fails to load stays an empty glyph with no advance, and with caching on it
    // is remembered like that.
    out = {};
    if (FT_Load_Char(face_, ch, FT_LOAD_RENDER) != 0)
        return;
    const FT_GlyphSlot g = face_->glyph;
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.advance = static_cast<int>(g->advance.x >> 6);
    out.width = static_cast<int>(g->bitmap.width);
    out.height = static_cast<int>(g->bitmap.rows);
    // A blank such as the space has no bitmap, but its advance is already stored and still moves
    // the pen.
    if (out.width == 0 || out.height == 0)
        return;
    // Pixman wants each row to start on a 4-byte boundary: a width of 9 takes 3 words, 12 bytes.
    const int stride_words = (out.width + 3) / 4;
    out.coverage.assign(static_cast<size_t>(stride_words) * out.height, 0);
    auto *bytes = reinterpret_cast<uint8_t *>(out.coverage.data());
    for (int row = 0; row < out.height; ++row) {
        const uint8_t *src = g->bitmap.buffer + static_cast<ptrdiff_t>(row) * g->bitmap.pitch;
        uint8_t *dst = bytes + static_cast<size_t>(row) * stride_words * 4;
        for (int col = 0; col < out.width; ++col) {
            // A monochrome bitmap packs 8 pixels to a byte, leftmost in the highest bit: column 10
            // is byte 1, mask 0x20.
            if (g->bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[col] = (src[col / 8] & (0x80 >> (col % 8))) != 0 ? 255 : 0;
            else
                dst[col] = src[col];
        }
    }
    // The image uses the coverage memory in place, so the vector must stay alive and unresized as
    // long as the mask exists.
    out.mask = PixmanImage(pixman_image_create_bits(PIXMAN_a8, out.width, out.height, out.coverage.data(),
                                                    stride_words * 4));
}

const TextRenderer::Glyph &TextRenderer::glyph(const Size &s, unsigned char ch)
{
    // The returned reference holds only until the next call, which overwrites scratch_; draw()
    // finishes with each glyph before it asks for another.
    if (!caching_) {
        select(s);
        rasterize(ch, scratch_);
        return scratch_;
    }
    const uint32_t key = (static_cast<uint32_t>(s.pixels) << 8) | ch;
    if (const auto it = glyphs_.find(key); it != glyphs_.end())
        return it->second;
    select(s);
    Glyph &g = glyphs_[key];
    rasterize(ch, g);
    return g;
}

pixman_image_t *TextRenderer::solid(uint32_t argb)
{
    PixmanImage &image = solids_[argb];
    if (!image)
        image = solid_colour(argb);
    return image.get();
}

void TextRenderer::draw(pixman_image_t *dest, const ELEMENT_STRING &e, const std::string &text)
{
    const int bx = e.header.position.x, by = e.header.position.y;
    const int bw = e.size.x, bh = e.size.y;
    if (bw <= 0 || bh <= 0)
        return;
    pixman_image_composite32(PIXMAN_OP_SRC, solid(argb_of(e.background_color)), nullptr, dest, 0, 0, 0, 0, bx, by, bw, bh);
    if (face_ == nullptr || text.empty() || e.char_count <= 0)
        return;
    const Size &s = size_for(e);
    int advance_total = 0;
    for (unsigned char ch : text)
        advance_total += glyph(s, ch).advance;
    // A text wider than its box starts left of it and is cut equally on both sides: 120 pixels in
    // a box of 100 begin at -10.
    int pen_x = bx + (bw - advance_total) / 2;
    // With a box 30 high, ascender 12 and descender -4, the baseline lies (30 - 16) / 2 + 12 = 19
    // below the top.
    const int baseline = by + (bh - (s.ascender - s.descender)) / 2 + s.ascender;
    pixman_image_t *const ink = solid(argb_of(e.text_color));
    for (unsigned char ch : text) {
        const Glyph &g = glyph(s, ch);
        if (g.mask) {
            // The glyph's rectangle, clipped to the text box.
            const int gx = pen_x + g.left, gy = baseline - g.top;
            // A glyph that starts 3 pixels left of the box is drawn from its mask column 3, which
            // is x0 - gx. The ink is one solid colour and needs no offset.
            const int x0 = std::max(gx, bx), y0 = std::max(gy, by);
            const int x1 = std::min(gx + g.width, bx + bw), y1 = std::min(gy + g.height, by + bh);
            if (x0 < x1 && y0 < y1)
                pixman_image_composite32(PIXMAN_OP_OVER, ink, g.mask.get(), dest, 0, 0, x0 - gx, y0 - gy,
                                         x0, y0, x1 - x0, y1 - y0);
        }
        pen_x += g.advance;
    }
}

} // namespace panelhost
