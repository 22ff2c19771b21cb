// renderer.h - drawing a gauge's element tree into its framebuffer: the
// pictures the host loaded, placed and turned by the values of the last
// update.
#pragma once

#include "framebuffer.h"
#include "panel_abi.h"
#include "text_renderer.h"

namespace panelhost {

// Draws `root` and its children in list order over a framebuffer the size
// of the root's picture.
void render_elements(ELEMENT_HEADER *root, Framebuffer &fb, TextRenderer &text);

} // namespace panelhost
