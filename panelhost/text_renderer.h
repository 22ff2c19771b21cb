// text_renderer.h - drawing the string elements' texts with FreeType, each
// glyph rasterized once.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "panel_abi.h"
#include "pixman_image.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace panelhost {

class TextRenderer {
public:
    // Opens the font file; a renderer without a font draws only the text
    // boxes' backgrounds, and says why once on standard error.
    explicit TextRenderer(const std::string &font_path);
    ~TextRenderer();
    TextRenderer(const TextRenderer &) = delete;
    TextRenderer &operator=(const TextRenderer &) = delete;

    bool has_font() const { return face_ != nullptr; }
    // With caching off every glyph is rasterized anew each time it is drawn
    // (for comparing against the cache).
    void set_caching(bool on) { caching_ = on; }

    // Fills the element's box with its background colour and draws its
    // text centred in the box on one line, clipped to the box.
    void draw(pixman_image_t *dest, const ELEMENT_STRING &element, const std::string &text);

private:
    struct Glyph {
        int left = 0, top = 0, advance = 0;
        int width = 0, height = 0;
        std::vector<uint32_t> coverage; // a8 rows, each padded to 4 bytes
        PixmanImage mask;
    };
    struct Size {
        int pixels = 0;
        int strike = -1; // a bitmap face's strike, -1 for a scalable face
        int ascender = 0, descender = 0;
    };
    const Size &size_for(const ELEMENT_STRING &element);
    void select(const Size &size);
    const Glyph &glyph(const Size &size, unsigned char ch);
    void rasterize(unsigned char ch, Glyph &out);
    // A solid-colour source, made once per colour: the screens use a few.
    pixman_image_t *solid(uint32_t argb);

    FT_LibraryRec_ *library_ = nullptr;
    FT_FaceRec_ *face_ = nullptr;
    bool caching_ = true;
    int selected_ = 0; // the pixel size FreeType is set to, 0 for none
    std::unordered_map<uint64_t, Size> sizes_;    // by box width, height and character count
    std::unordered_map<uint32_t, Glyph> glyphs_;  // by pixel size and character
    Glyph scratch_;
    std::unordered_map<uint32_t, PixmanImage> solids_; // by ARGB colour
};

// The font the string elements are drawn in: PANELHOST_FONT if set, else
// Terminus Bold (Debian's fonts-terminus-otb), else DejaVu Sans Mono Bold
// (fonts-dejavu-core).
std::string default_font_path();

} // namespace panelhost
