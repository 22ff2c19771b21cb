// text_renderer.h - drawing the string elements' texts with FreeType.
#pragma once

#include <string>

#include "framebuffer.h"
#include "panel_abi.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace panelhost {

// The font the string elements are drawn in: a bold monospaced face, the
// closest Linux relative of the panels' "Terminal" font.
class TextRenderer {
public:
    // Opens the font file; a renderer without a font draws only the text
    // boxes' backgrounds, and says why once on standard error.
    explicit TextRenderer(const std::string &font_path);
    ~TextRenderer();
    TextRenderer(const TextRenderer &) = delete;
    TextRenderer &operator=(const TextRenderer &) = delete;

    bool has_font() const { return face_ != nullptr; }

    // Fills the element's box with its background colour and draws its
    // text centred in the box on one line.
    void draw(Framebuffer &fb, const ELEMENT_STRING &element, const std::string &text);

private:
    FT_LibraryRec_ *library_ = nullptr;
    FT_FaceRec_ *face_ = nullptr;
};

// The font file the host uses: PANELHOST_FONT if set, else DejaVu Sans Mono
// Bold from the Debian package fonts-dejavu-core.
std::string default_font_path();

} // namespace panelhost
