// The navigator unit: its front and the icon strips of its screen.
#include "pictures.h"

namespace painter {

namespace {

constexpr Rgb kBezel{58, 60, 64};
constexpr Rgb kBezelEdge{92, 94, 98};
constexpr Rgb kScreen{165, 165, 165};
constexpr Rgb kIconGrey{162, 162, 162};
constexpr Rgb kMark{1, 1, 1};
constexpr Rgb kButton{24, 24, 26};
constexpr Rgb kLabel{220, 220, 220};

Canvas front()
{
    Canvas c(315, 315);
    c.rect(4, 4, 307, 307, kBezelEdge);
    c.rect(8, 8, 299, 299, kBezel);
    c.rect(32, 79, 250, 158, kScreen);
    // ON and GO buttons with their lettering, logo and label between them.
    c.disc(108, 31, 15, kButton);
    c.disc(205, 31, 15, kButton);
    c.text(68, 24, "ON", 2, kLabel);
    c.text(225, 24, "GO", 2, kLabel);
    c.disc(157, 28, 12, kLabel);
    c.disc(157, 28, 8, kBezel);
    c.text(134, 52, "ROUTICA", 1, kLabel);
    // The four arrow buttons along the bottom and their marks.
    const int centres[] = {38, 119, 194, 274};
    for (int x : centres)
        c.disc(x, 284, 15, kButton);
    c.triangle(30, 258, 46, 252, 46, 264, kLabel);   // left, above the first
    c.triangle(90, 276, 98, 290, 82, 290, kLabel);   // up, left of the second
    c.triangle(214, 278, 230, 278, 222, 292, kLabel); // down, right of the third
    c.triangle(282, 258, 266, 252, 266, 264, kLabel); // right, above the fourth
    return c;
}

Canvas icon_blank(int w, int h)
{
    Canvas c(w, h);
    c.fill(kIconGrey);
    return c;
}

// Course arrow picture n (0 empty, 5 bar alone, 1..4 chevrons left, 6..9
// chevrons right).
Canvas arrow(int n)
{
    Canvas c = icon_blank(157, 17);
    if (n == 0)
        return c;
    c.rect(76, 1, 5, 15, kMark);
    const int chevrons = n < 5 ? 5 - n : n - 5;
    const int side = n < 5 ? -1 : 1;
    for (int k = 0; k < chevrons; ++k) {
        const double size = 4.0 + k; // the outermost is the largest
        const double tip = 78 + side * (12 + 14 * k);
        const double back = tip - side * (size + 3);
        c.line(back, 8.5 - size, tip, 8.5, 2.5, kMark);
        c.line(tip, 8.5, back, 8.5 + size, 2.5, kMark);
    }
    return c;
}

Canvas satellites()
{
    Canvas c = icon_blank(49, 27);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) {
            const int x = 3 + col * 12, y = 3 + row * 12;
            c.rect(x + 2, y + 2, 4, 4, kMark);
            c.rect(x, y, 2, 2, kMark);
            c.rect(x + 6, y, 2, 2, kMark);
            c.rect(x, y + 6, 2, 2, kMark);
            c.rect(x + 6, y + 6, 2, 2, kMark);
        }
    return c;
}

Canvas labelled(int w, int h, const std::string &text, int scale)
{
    Canvas c = icon_blank(w, h);
    c.text(2, (h - 7 * scale) / 2, text, scale, kMark);
    return c;
}

} // namespace

std::vector<Picture> navigator_pictures()
{
    std::vector<Picture> out;
    out.push_back({0x1000, front()});
    for (int n = 0; n < 10; ++n)
        out.push_back({0x2000 + 3 * n, arrow(n)});
    out.push_back({0x3000, icon_blank(25, 17)});
    out.push_back({0x3003, labelled(25, 17, "Brg", 1)});
    out.push_back({0x3006, labelled(25, 17, "V", 2)});
    out.push_back({0x4000, icon_blank(33, 17)});
    out.push_back({0x4003, labelled(33, 17, "Dist", 1)});
    out.push_back({0x5000, icon_blank(26, 17)});
    out.push_back({0x5003, labelled(26, 17, "Trk", 1)});
    out.push_back({0x6000, icon_blank(49, 27)});
    out.push_back({0x6003, satellites()});
    return out;
}

} // namespace painter
