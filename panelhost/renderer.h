// renderer.h - drawing a gauge's element tree into its framebuffer: the
// pictures the host loaded, placed and turned by the values of the last
// update, composited with pixman.
#pragma once

#include <string>

#include "framebuffer.h"
#include "panel_abi.h"
#include "region.h"
#include "text_renderer.h"

namespace panelhost {

class Renderer {
public:
    explicit Renderer(const std::string &font_path);

    // Brings `fb` (sized to the root's picture, transparent where no
    // picture covers it) up to date with the elements' host state. Only
    // where an element's look changed since its last drawing is repainted,
    // all elements over it in list order; what was repainted is added to
    // `damage`. The first drawing, and every drawing with caching off,
    // repaints everything.
    void draw(ELEMENT_HEADER *root, Framebuffer &fb, Region &damage);

    // Off: every drawing starts from nothing and every glyph is rasterized
    // anew; the pictures must be the same as with caching on.
    void set_caching(bool on);
    bool caching() const { return caching_; }

private:
    void draw_element(ELEMENT_HEADER *e, pixman_image_t *dest);

    TextRenderer text_;
    bool caching_ = true;
    Region repaint_;
};

} // namespace panelhost
