#include "contact_sheet.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

namespace panelhost {

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

constexpr int kMargin = 12;
constexpr int kCaptionHeight = 22;
constexpr double kCaptionSize = 13;
// The caption font, from Debian's fonts-dejavu-core, opened by its file (no
// font configuration needed).
constexpr const char *kCaptionFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A cairo font face over a FreeType face of the caption font, or nullptr
// when the font cannot be read (the captions then use cairo's own default).
struct CaptionFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t *cairo_face = nullptr;

    CaptionFont()
    {
        if (FT_Init_FreeType(&library) != 0)
            return;
        if (FT_New_Face(library, kCaptionFont, 0, &face) != 0)
            return;
        cairo_face = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
    ~CaptionFont()
    {
        if (cairo_face != nullptr)
            cairo_font_face_destroy(cairo_face);
        // cairo keeps the face in its caches until they are reset.
        cairo_debug_reset_static_data();
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

} // namespace

ContactSheet::ContactSheet(int thumb_width, int columns) : thumb_width_(thumb_width), columns_(std::max(1, columns)) {}

void ContactSheet::add(const Framebuffer &panel, const std::string &caption)
{
    if (panel.width <= 0 || panel.height <= 0)
        return;
    // The framebuffer's 0xAARRGGBB words are cairo's native RGB24 pixels.
    Surface source(cairo_image_surface_create_for_data(
                       reinterpret_cast<unsigned char *>(const_cast<uint32_t *>(panel.pixels.data())),
                       CAIRO_FORMAT_RGB24, panel.width, panel.height, panel.width * 4),
                   cairo_surface_destroy);
    const int height = std::max(1, panel.height * thumb_width_ / panel.width);
    std::shared_ptr<cairo_surface_t> thumb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, thumb_width_, height),
                                           cairo_surface_destroy);
    Context cr(cairo_create(thumb.get()), cairo_destroy);
    const double scale = static_cast<double>(thumb_width_) / panel.width;
    cairo_scale(cr.get(), scale, scale);
    cairo_set_source_surface(cr.get(), source.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(thumb.get());
    if (cairo_surface_status(thumb.get()) != CAIRO_STATUS_SUCCESS)
        return;
    thumb_height_ = std::max(thumb_height_, height);
    if (thumbnails_.size() == kMaxThumbnails) {
        // Keep the first, then every other one; the newest is added below.
        std::vector<Thumbnail> kept;
        for (size_t i = 0; i < thumbnails_.size(); i += 2)
            kept.push_back(std::move(thumbnails_[i]));
        thumbnails_ = std::move(kept);
    }
    thumbnails_.push_back({std::move(thumb), caption});
}

bool ContactSheet::write(const std::string &path, std::string &error) const
{
    if (thumbnails_.empty()) {
        error = "no pictures to put on the sheet";
        return false;
    }
    const CaptionFont font; // first made, last gone: after every surface
    const int columns = std::min<int>(columns_, static_cast<int>(thumbnails_.size()));
    const int rows = (static_cast<int>(thumbnails_.size()) + columns - 1) / columns;
    const int cell_w = thumb_width_ + kMargin, cell_h = thumb_height_ + kCaptionHeight + kMargin;
    Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * cell_w + kMargin, rows * cell_h + kMargin),
                  cairo_surface_destroy);
    if (cairo_surface_status(sheet.get()) != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(cairo_surface_status(sheet.get()));
        return false;
    }
    Context cr(cairo_create(sheet.get()), cairo_destroy);
    cairo_set_source_rgb(cr.get(), 0.16, 0.17, 0.19);
    cairo_paint(cr.get());
    if (font.cairo_face != nullptr)
        cairo_set_font_face(cr.get(), font.cairo_face);
    cairo_set_font_size(cr.get(), kCaptionSize);
    for (size_t i = 0; i < thumbnails_.size(); ++i) {
        const double x = kMargin + static_cast<double>(i % columns) * cell_w;
        const double y = kMargin + static_cast<double>(i / columns) * cell_h;
        cairo_set_source_surface(cr.get(), thumbnails_[i].surface.get(), x, y);
        cairo_paint(cr.get());
        // The caption, cut to the thumbnail's width.
        cairo_save(cr.get());
        cairo_rectangle(cr.get(), x, y + thumb_height_, thumb_width_, kCaptionHeight);
        cairo_clip(cr.get());
        cairo_set_source_rgb(cr.get(), 0.92, 0.92, 0.88);
        cairo_move_to(cr.get(), x + 2, y + thumb_height_ + kCaptionHeight - 6);
        cairo_show_text(cr.get(), thumbnails_[i].caption.c_str());
        cairo_restore(cr.get());
    }
    cairo_surface_flush(sheet.get());
    cr.reset();
    const cairo_status_t status = cairo_surface_write_to_png(sheet.get(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace panelhost
