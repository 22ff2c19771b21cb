#include "panel_flag.h"

#include <algorithm>
#include <cstdint>

namespace panelhost {

namespace {

constexpr char kText[] = "NO DATA";
constexpr int kGlyphWidth = 5, kGlyphHeight = 7, kScale = 4, kPadding = 10, kFrame = 3;
constexpr uint32_t kRed = 0xFFC81E1Eu, kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

// The letters of "NO DATA", five bits a row, the leftmost the highest.
const uint8_t *glyph(char c)
{
    static const uint8_t n[kGlyphHeight] = {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11};
    static const uint8_t o[kGlyphHeight] = {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
    static const uint8_t d[kGlyphHeight] = {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E};
    static const uint8_t a[kGlyphHeight] = {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
    static const uint8_t t[kGlyphHeight] = {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04};
    switch (c) {
    case 'N': return n;
    case 'O': return o;
    case 'D': return d;
    case 'A': return a;
    case 'T': return t;
    default: return nullptr;
    }
}

constexpr int text_width()
{
    return static_cast<int>(sizeof kText - 1) * (kGlyphWidth + 1) * kScale - kScale;
}

} // namespace

FlagBox no_data_flag_box(int panel_width, int panel_height)
{
    FlagBox box;
    box.width = std::min(panel_width, text_width() + 2 * (kPadding + kFrame));
    box.height = std::min(panel_height, kGlyphHeight * kScale + 2 * (kPadding + kFrame));
    box.x = (panel_width - box.width) / 2;
    box.y = (panel_height - box.height) / 2;
    return box;
}

void draw_no_data_flag(Framebuffer &panel, const FlagBox &box)
{
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            const bool frame = x < box.x + kFrame || y < box.y + kFrame || x >= box.x + box.width - kFrame ||
                               y >= box.y + box.height - kFrame;
            panel.put(x, y, frame ? kBlack : kRed);
        }
    const int left = box.x + (box.width - text_width()) / 2;
    const int top = box.y + (box.height - kGlyphHeight * kScale) / 2;
    for (int i = 0; kText[i] != '\0'; ++i) {
        const uint8_t *rows = glyph(kText[i]);
        if (rows == nullptr)
            continue;
        const int gx = left + i * (kGlyphWidth + 1) * kScale;
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int col = 0; col < kGlyphWidth; ++col)
                if (rows[row] & (0x10 >> col))
                    for (int dy = 0; dy < kScale; ++dy)
                        for (int dx = 0; dx < kScale; ++dx)
                            if (gx + col * kScale + dx < box.x + box.width - kFrame &&
                                top + row * kScale + dy < box.y + box.height - kFrame)
                                panel.put(gx + col * kScale + dx, top + row * kScale + dy, kWhite);
    }
}

} // namespace panelhost
