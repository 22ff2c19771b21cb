// What every module picture obeys: the modules carry exactly what the
// painter paints, the same bytes on every run, and pure black is the
// surround alone.
#include <gtest/gtest.h>

#include <cmath>

#include "picture_lookup.h"
#include "panel_host.h"

namespace {

using painter::Rgb;
using picturetest::picture;

// The tests that loop over modules cover just these names, so a new module has to be added here.
const char *const kModules[] = {"routica_nav", "w27_vario", "w27_turn", "w27_airspeed", "tavo6"};

TEST(ModulePictures, ModulesCarryThePaintersPicturesAndPaintingIsRepeatable)
{
    panelhost::Host host(PANEL_MODULE_DIR);
    for (const char *module : kModules) {
        // Calls the painter directly both times; picture() keeps its first result and would
        // compare a picture with itself.
        const auto first = painter::pictures_for(module);
        const auto again = painter::pictures_for(module);
        // An empty list would skip the loop below and let the module pass unchecked.
        ASSERT_FALSE(first.empty()) << module;
        // Must hold before again is indexed by the positions of first.
        ASSERT_EQ(first.size(), again.size());
        const panelhost::Gauge &g = host.load(module);
        for (size_t i = 0; i < first.size(); ++i) {
            const auto bytes = first[i].image.bmp_file();
            EXPECT_EQ(bytes, again[i].image.bmp_file()) << module << " picture " << first[i].id;
            // The module was built by another run of the painter.
            const PANEL_BITMAP_RESOURCE *res = g.module->bitmap(first[i].id);
            ASSERT_NE(res, nullptr) << module << " picture " << first[i].id;
            // Comparing whole vectors checks the length as well as the content, so a resource cut
            // short or padded also fails.
            EXPECT_EQ(std::vector<uint8_t>(res->bytes, res->bytes + res->byte_count), bytes)
                << module << " picture " << first[i].id;
        }
    }
}

TEST(ModulePictures, PaletteHoldsPureBlackOnlyAtIndexZero)
{
    for (const char *module : kModules)
        for (const painter::Picture &p : painter::pictures_for(module)) {
            EXPECT_EQ(p.image.palette[0], Rgb{}) << module << " picture " << p.id;
            // Takes in all the other entries, whether or not a pixel uses them, since a second
            // pure black could not be told from the surround by its colour.
            for (size_t i = 1; i < p.image.palette.size(); ++i)
                EXPECT_NE(p.image.palette[i], Rgb{}) << module << " picture " << p.id << " entry " << i;
        }
}

// Paints one table row into each pixel of a 4 by 1 picture and reads back whether it became
// surround and which colour it shows.
TEST(PaletteReduction, EdgesTakeTheShapesColourAndBlackStaysVisible)
{
    painter::Painting p(4, 1);
    cairo_t *cr = p.cr();
    const struct {
        double alpha;
        Rgb colour;
        bool surround;
        Rgb shown;
    } rows[] = {
        {1.0, {0, 0, 0}, false, {1, 1, 1}},         // painted black must not turn into surround
        {0.3, {255, 255, 255}, true, {0, 0, 0}},    // mostly uncovered: surround
        {0.6, {255, 255, 255}, false, {255, 255, 255}}, // mostly covered: its own colour, no dark fringe
        {0.6, {20, 120, 60}, false, {20, 120, 60}},
    };
    for (int x = 0; x < 4; ++x) {
        // The rectangle covers exactly one pixel, so the pixel's coverage is the alpha of the row
        // and nothing is added by smoothed edges.
        cairo_rectangle(cr, x, 0, 1, 1);
        cairo_set_source_rgba(cr, rows[x].colour.r / 255.0, rows[x].colour.g / 255.0, rows[x].colour.b / 255.0,
                              rows[x].alpha);
        cairo_fill(cr);
    }
    const painter::PalettePicture img = painter::to_palette(p);
    for (int x = 0; x < 4; ++x) {
        // Coverage decides between surround and paint: 0.3 is dropped and 0.6 is kept, so the
        // dividing line lies somewhere between them.
        EXPECT_EQ(img.surround(x, 0), rows[x].surround) << x;
        const Rgb c = img.colour(x, 0);
        // The colour must come back at full strength: white at 0.6 has to read about 255, not the
        // 153 it would have blended over black.
        EXPECT_NEAR(c.r, rows[x].shown.r, 1) << x;
        EXPECT_NEAR(c.g, rows[x].shown.g, 1) << x;
        EXPECT_NEAR(c.b, rows[x].shown.b, 1) << x;
    }
}

TEST(PaletteReduction, ManyColoursShareTheEntriesAndTheMostUsedStayExact)
{
    // A flat grey field with a full colour gradient across its lower half:
    // far more colours than entries.
    painter::Painting p(128, 128);
    p.fill({165, 165, 165});
    cairo_t *cr = p.cr();
    // Red depends on x alone and green on y alone, so all 8192 pixels of the lower half have
    // different colours, while the upper half is 8192 pixels of one grey.
    for (int y = 64; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            cairo_rectangle(cr, x, y, 1, 1);
            cairo_set_source_rgb(cr, x / 127.0, (y - 64) / 63.0, (x + y) % 128 / 127.0);
            cairo_fill(cr);
        }
    const painter::PalettePicture img = painter::to_palette(p);
    // The grey is by far the most used colour, so it must survive unchanged and not be averaged
    // with its neighbours.
    EXPECT_EQ(img.colour(10, 10), (Rgb{165, 165, 165}));
    long error = 0;
    p.flush();
    for (int y = 64; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // The painted pixel packs red, green and blue from the third byte down. The gradient
            // is opaque, so its channels can be compared without undoing any alpha.
            const uint32_t want = p.argb(x, y);
            const Rgb got = img.colour(x, y);
            error += std::abs(got.r - static_cast<int>((want >> 16) & 0xFF)) +
                     std::abs(got.g - static_cast<int>((want >> 8) & 0xFF)) + std::abs(got.b - static_cast<int>(want & 0xFF));
            // Even the darkest corner of the gradient is painted, so reducing the colours must not
            // push a pixel into the surround.
            ASSERT_FALSE(img.surround(x, y));
        }
    // The sum runs over 64 * 128 * 3 = 24576 channel values, so the total error has to stay below
    // 294912.
    EXPECT_LT(error / (64.0 * 128 * 3), 12) << "mean error per channel";
}

// Areas that must be painted everywhere (never the surround) or be surround
// everywhere.
struct Area {
    const char *module;
    int id;
    // True if no pixel of the area may be surround, false if each one must be.
    bool painted;
    // A radius of 0 selects the rectangle, so rows that use one fill these three with zeros.
    double cx, cy, radius;      // a disc, when radius > 0
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // else a rectangle, right and bottom exclusive
};

bool inside(const Area &a, int x, int y)
{
    // Measures from the pixel's middle, so a disc about 127.5, 127.5 is centred on pixel 127 and
    // not on a corner between pixels.
    if (a.radius > 0)
        return std::hypot(x + 0.5 - a.cx, y + 0.5 - a.cy) <= a.radius;
    return x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1;
}

TEST(ModulePictures, FacesArePaintedToTheirEdgeAndTheSurroundIsLeftClear)
{
    // The painted discs end slightly inside the shapes' rims and the clear areas keep to corners
    // and margins, so the blended pixels between them are not judged.
    const Area areas[] = {
        {"w27_vario", 0x1000, true, 127.5, 127.5, 125.5},
        {"w27_vario", 0x1000, false, 0, 0, 0, 0, 0, 20, 20},
        {"w27_vario", 0x1003, true, 127.5, 127.5, 45.5},
        {"w27_vario", 0x1003, false, 0, 0, 0, 0, 0, 255, 80},
        {"w27_vario", 0x2003, true, 127.5, 127.5, 125.5},
        {"w27_turn", 0x1000, true, 127.5, 127.5, 125.5},
        {"w27_turn", 0x1000, false, 0, 0, 0, 235, 235, 255, 255},
        {"w27_turn", 0x2003, true, 0, 0, 0, 0, 0, 255, 255},
        {"w27_turn", 0x1003, true, 14.5, 14.5, 13},
        {"w27_turn", 0x1003, false, 0, 0, 0, 0, 0, 3, 3},
        {"w27_airspeed", 0x1000, true, 150.5, 150.5, 149},
        {"w27_airspeed", 0x1000, false, 0, 0, 0, 0, 302, 302, 307},
        {"routica_nav", 0x1000, true, 0, 0, 0, 8, 8, 307, 307},
        {"routica_nav", 0x1000, false, 0, 0, 0, 0, 0, 2, 315},
        {"tavo6", 0x2000, true, 24, 11, 9.5},
        {"tavo6", 0x2000, false, 0, 0, 0, 0, 0, 12, 22},
        {"tavo6", 0x1000, true, 24, 11, 9.5},
        {"tavo6", 0x1001, true, 24, 11, 9.5},
    };
    for (const Area &a : areas) {
        const painter::PalettePicture &img = picture(a.module, a.id).image;
        // A pixel is wrong when its surround flag equals a.painted: surround where paint is due,
        // or paint where the area must be clear. Pixels outside the area are ignored, and so is
        // any part of an area beyond the picture.
        int wrong = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (inside(a, x, y) && img.surround(x, y) == a.painted)
                    ++wrong;
        EXPECT_EQ(wrong, 0) << a.module << " picture " << a.id << (a.painted ? ": surround inside" : ": paint outside");
    }
    // Every navigator icon is screen grey edge to edge.
    for (const painter::Picture &p : painter::pictures_for("routica_nav"))
        if (p.id != 0x1000) {
            // The front, 0x1000, is left out because it has surround along its left edge, as the
            // table above demands.
            int surround = 0;
            for (int y = 0; y < p.image.height; ++y)
                for (int x = 0; x < p.image.width; ++x)
                    surround += p.image.surround(x, y);
            EXPECT_EQ(surround, 0) << "icon " << p.id;
        }
}

} // namespace
