// contact_sheet.h - one picture of many: the panel pictures of a run as a
// grid of thumbnails, each captioned with its flight time and why it was
// taken. Each thumbnail is made as its picture is taken, so the sheet never
// decodes the pictures again, and a long run's sheet stays bounded.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "framebuffer.h"

namespace panelhost {

class ContactSheet {
public:
    // At most this many thumbnails: past it every other one is let go (the
    // first and the newest stay), so the sheet shows an even spread of a
    // long run in bounded memory and within a picture's largest size.
    static constexpr size_t kMaxThumbnails = 120;

    // Thumbnails `thumb_width` pixels wide, `columns` to a row.
    explicit ContactSheet(int thumb_width = 320, int columns = 4);

    // The thumbnail of `panel` (ARGB pixels), captioned.
    void add(const Framebuffer &panel, const std::string &caption);
    size_t size() const { return thumbnails_.size(); }

    // Writes the sheet as a PNG at `path`; false with `error` set.
    bool write(const std::string &path, std::string &error) const;

private:
    struct Thumbnail {
        std::shared_ptr<cairo_surface_t> surface;
        std::string caption;
    };
    int thumb_width_, columns_;
    int thumb_height_ = 0;
    std::vector<Thumbnail> thumbnails_;
};

} // namespace panelhost
