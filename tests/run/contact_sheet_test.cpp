// The contact sheet of a long run: thumbnails made as the pictures come,
// bounded in number, the sheet within a picture's largest size.
#include "contact_sheet.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>

#include "temp_folder.h"

namespace {

using panelhost::ContactSheet;

TEST(ContactSheet, ALongRunKeepsAnEvenSpreadInBoundedSize)
{
    // A picture every five minutes of a 25-hour flight: more than the sheet keeps.
    ContactSheet sheet(320, 4);
    panelhost::Framebuffer panel;
    panel.reset(436, 331, 0xFF336699u);
    for (int i = 0; i < 300; ++i)
        sheet.add(panel, "picture " + std::to_string(i));
    EXPECT_LE(sheet.size(), ContactSheet::kMaxThumbnails);
    EXPECT_GT(sheet.size(), ContactSheet::kMaxThumbnails / 2);

    testsupport::TempFolder folder;
    const std::string path = (folder.path() / "sheet.png").string();
    std::string error;
    ASSERT_TRUE(sheet.write(path, error)) << error;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> png(
        cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
    ASSERT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png.get()), 4 * (320 + 12) + 12);
    EXPECT_LT(cairo_image_surface_get_height(png.get()), 32767);
    // The thumbnail shows the picture's colour.
    const auto *pixels = reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(png.get()));
    const int stride = cairo_image_surface_get_stride(png.get()) / 4;
    EXPECT_EQ(pixels[50 * stride + 50] & 0xFFFFFFu, 0x336699u);
}

TEST(ContactSheet, NoPicturesIsAnError)
{
    std::string error;
    EXPECT_FALSE(ContactSheet().write("/nonexistent/sheet.png", error));
    EXPECT_EQ(error, "no pictures to put on the sheet");
}

} // namespace
