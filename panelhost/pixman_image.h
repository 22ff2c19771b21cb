// pixman_image.h - owning handles to pixman images, and views of the host's
// pixel buffers as pixman images.
#pragma once

#include <pixman.h>

#include <memory>

#include "bitmap.h"
#include "framebuffer.h"
#include "panel_abi.h"

namespace panelhost {

struct PixmanImageUnref {
    void operator()(pixman_image_t *image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageUnref>;

// A pixman image over the buffer's own pixels (premultiplied ARGB), valid
// while the buffer keeps its size.
inline PixmanImage pixman_view(Framebuffer &fb)
{
    return PixmanImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, fb.width, fb.height, fb.pixels.data(),
                                                fb.width * 4));
}

// A picture's pixels are premultiplied already: every pixel is either
// opaque or the transparent 0.
inline PixmanImage pixman_view(const Picture &picture)
{
    return PixmanImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, picture.width, picture.height,
                                                const_cast<uint32_t *>(picture.pixels.data()), picture.width * 4));
}

// The same for the part `box` of the picture (no pixel is copied).
inline PixmanImage pixman_view(const Picture &picture, const PIXBOX &box)
{
    uint32_t *first = const_cast<uint32_t *>(picture.pixels.data()) + static_cast<size_t>(box.y) * picture.width + box.x;
    return PixmanImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, box.width, box.height, first, picture.width * 4));
}

inline PixmanImage solid_colour(uint32_t argb)
{
    const pixman_color_t c{static_cast<uint16_t>(((argb >> 16) & 0xFF) * 257),
                           static_cast<uint16_t>(((argb >> 8) & 0xFF) * 257),
                           static_cast<uint16_t>((argb & 0xFF) * 257), static_cast<uint16_t>((argb >> 24) * 257)};
    return PixmanImage(pixman_image_create_solid_fill(&c));
}

} // namespace panelhost
