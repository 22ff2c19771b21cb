#include "text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>

namespace panelhost {

namespace {

uint32_t argb_of(uint32_t colorref)
{
    // COLORREF order is 0x00BBGGRR.
    const uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

uint32_t mix(uint32_t under, uint32_t over, unsigned coverage)
{
    auto channel = [&](int shift) {
        const unsigned a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        return ((a * (255 - coverage) + b * coverage) / 255) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

} // namespace

std::string default_font_path()
{
    if (const char *env = std::getenv("PANELHOST_FONT"); env != nullptr && *env != '\0')
        return env;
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
    if (face_ != nullptr)
        FT_Done_Face(face_);
    if (library_ != nullptr)
        FT_Done_FreeType(library_);
}

void TextRenderer::draw(Framebuffer &fb, const ELEMENT_STRING &e, const std::string &text)
{
    const int bx = e.header.position.x, by = e.header.position.y;
    const int bw = e.size.x, bh = e.size.y;
    const uint32_t background = argb_of(e.background_color);
    for (int y = by; y < by + bh; ++y)
        for (int x = bx; x < bx + bw; ++x)
            fb.put(x, y, background);
    if (face_ == nullptr || text.empty() || e.char_count <= 0)
        return;

    // The size that fits char_count characters across the box and one line
    // in its height.
    const int by_height = bh * 2 / 3;
    const int by_width = bw * 10 / (6 * e.char_count);
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(std::max(6, std::min(by_height, by_width))));
    int advance_total = 0;
    for (unsigned char ch : text)
        if (FT_Load_Char(face_, ch, FT_LOAD_DEFAULT) == 0)
            advance_total += static_cast<int>(face_->glyph->advance.x >> 6);
    const int ascender = static_cast<int>(face_->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(face_->size->metrics.descender >> 6);
    int pen_x = bx + (bw - advance_total) / 2;
    const int baseline = by + (bh - (ascender - descender)) / 2 + ascender;
    const uint32_t ink = argb_of(e.text_color);
    for (unsigned char ch : text) {
        if (FT_Load_Char(face_, ch, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = face_->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const unsigned coverage = g->bitmap.buffer[row * g->bitmap.pitch + col];
                const int x = pen_x + g->bitmap_left + static_cast<int>(col);
                const int y = baseline - g->bitmap_top + static_cast<int>(row);
                if (coverage != 0 && x >= bx && x < bx + bw && y >= by && y < by + bh &&
                    x < fb.width && y < fb.height && x >= 0 && y >= 0)
                    fb.put(x, y, mix(fb.at(x, y), ink, coverage));
            }
        pen_x += static_cast<int>(g->advance.x >> 6);
    }
}

} // namespace panelhost
