/*
 * Turns a full-colour painting into a palette picture and writes such a picture out as a BMP or
 * PNG file. to_palette reads the painting twice through the same coverage test: the first pass
 * counts the pixels of each colour, the second stores an index per pixel. Between them the palette
 * is built from the counts, directly when the colours fit, otherwise from the most used ones plus
 * the group means of median_cut. Both writers work from the finished picture alone.
 */
#include "palette_picture.h"

#include <algorithm>
#include <map>

namespace painter {

namespace {

constexpr int kEntries = 255;       // palette entries for painted colours (index 0 is the surround)
constexpr int kExactEntries = 48;   // the most used colours, kept exact
constexpr long kExactMinimum = 40;  // ... when at least this many pixels use them

struct Use {
    Rgb colour;
    long count;
};

// Packs a colour into one map key, which needs each channel within 0 to 255. Ascending keys order
// colours by red, then green, then blue; to_palette unpacks them with the reverse shifts.
int key(Rgb c)
{
    return (c.r << 16) | (c.g << 8) | c.b;
}

int channel(Rgb c, int k)
{
    return k == 0 ? c.r : k == 1 ? c.g : c.b;
}

// The painted colour of a premultiplied pixel, or nothing for surround.
bool painted_colour(uint32_t argb, Rgb &out)
{
    const int a = static_cast<int>(argb >> 24);
    if (a < 128)
        return false;
    // Undoes the premultiplication, rounding to nearest: at a = 128 a stored 64 gives (64 * 255 +
    // 64) / 128 = 128. The return above also keeps a zero divisor away.
    auto straight = [a](uint32_t v) { return static_cast<int>((v * 255 + static_cast<uint32_t>(a) / 2) / a); };
    out = {std::min(255, straight((argb >> 16) & 0xFF)), std::min(255, straight((argb >> 8) & 0xFF)),
           std::min(255, straight(argb & 0xFF))};
    if (out == Rgb{})
        out = {1, 1, 1};
    return true;
}

// Splits the uses into at most `boxes` groups along their widest colour
// channel at the weighted median, and returns each group's mean colour.
std::vector<Rgb> median_cut(std::vector<Use> uses, int boxes)
{
    struct Range {
        // Half-open positions in uses. Sorting stays inside one range, so the other ranges keep
        // their colours.
        size_t begin, end;
    };
    std::vector<Range> ranges;
    if (!uses.empty())
        ranges.push_back({0, uses.size()});
    // Returns the largest channel spread in the range and sets which to that channel; on a tie the
    // earlier channel wins.
    auto widest = [&](const Range &r, int &which) {
        int best = -1;
        for (int k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (size_t i = r.begin; i < r.end; ++i) {
                lo = std::min(lo, channel(uses[i].colour, k));
                hi = std::max(hi, channel(uses[i].colour, k));
            }
            if (hi - lo > best) {
                best = hi - lo;
                which = k;
            }
        }
        return best;
    };
    while (static_cast<int>(ranges.size()) < boxes) {
        size_t pick = ranges.size();
        // A range needs a spread above zero to be picked. When none has one, pick keeps its end
        // value and the loop stops with fewer groups than asked for.
        int pick_spread = 0, pick_channel = 0;
        for (size_t i = 0; i < ranges.size(); ++i) {
            int k = 0;
            const int spread = widest(ranges[i], k);
            if (ranges[i].end - ranges[i].begin > 1 && spread > pick_spread) {
                pick = i;
                pick_spread = spread;
                pick_channel = k;
            }
        }
        if (pick == ranges.size())
            break;
        Range r = ranges[pick];
        std::stable_sort(uses.begin() + static_cast<long>(r.begin), uses.begin() + static_cast<long>(r.end),
                         [pick_channel](const Use &a, const Use &b) {
                             return channel(a.colour, pick_channel) < channel(b.colour, pick_channel);
                         });
        long total = 0;
        for (size_t i = r.begin; i < r.end; ++i)
            total += uses[i].count;
        long seen = 0;
        // Finds the first position where the left part holds at least half the pixels. Counts 10,
        // 50, 40 total 100: after the second entry 2 * 60 >= 100, so the cut falls behind it. The
        // loop stops short of the last entry, so counts 1, 1, 98 cut at 2 and neither side is
        // empty.
        size_t cut = r.begin + 1;
        for (size_t i = r.begin; i + 1 < r.end; ++i) {
            seen += uses[i].count;
            cut = i + 1;
            if (2 * seen >= total)
                break;
        }
        ranges[pick] = {r.begin, cut};
        ranges.push_back({cut, r.end});
    }
    std::vector<Rgb> out;
    for (const Range &r : ranges) {
        double sum[3] = {0, 0, 0};
        long total = 0;
        for (size_t i = r.begin; i < r.end; ++i) {
            for (int k = 0; k < 3; ++k)
                sum[k] += static_cast<double>(channel(uses[i].colour, k)) * uses[i].count;
            total += uses[i].count;
        }
        // total is above zero, since no range is empty and a colour is listed only once a pixel
        // has used it.
        auto mean = [&](int k) { return static_cast<int>(sum[k] / total + 0.5); };
        out.push_back({mean(0), mean(1), mean(2)});
    }
    return out;
}

int distance(Rgb a, Rgb b)
{
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

void put_u16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(std::vector<uint8_t> &out, uint32_t v)
{
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

} // namespace

PalettePicture to_palette(Painting &painting)
{
    // Cairo may still hold back drawing, so the flush must come before the first argb read.
    painting.flush();
    PalettePicture out;
    out.width = painting.width();
    out.height = painting.height();
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);

    std::map<int, long> counts;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            Rgb c;
            if (painted_colour(painting.argb(x, y), c))
                ++counts[key(c)];
        }
    std::vector<Use> uses;
    for (const auto &[k, n] : counts)
        uses.push_back({{k >> 16, (k >> 8) & 0xFF, k & 0xFF}, n});

    std::vector<Rgb> entries;
    if (static_cast<int>(uses.size()) <= kEntries) {
        for (const Use &u : uses)
            entries.push_back(u.colour);
    } else {
        std::vector<Use> by_use = uses;
        // Equal counts keep their ascending key order from the map, so the choice of exact colours
        // is repeatable.
        std::stable_sort(by_use.begin(), by_use.end(), [](const Use &a, const Use &b) { return a.count > b.count; });
        // Takes whatever misses an exact place: a colour used by 39 pixels, or any after the 48th.
        // At least 255 - 48 = 207 entries therefore remain for the median cut.
        std::vector<Use> rest;
        for (const Use &u : by_use)
            (static_cast<int>(entries.size()) < kExactEntries && u.count >= kExactMinimum ? entries.push_back(u.colour)
                                                                                       : rest.push_back(u));
        std::stable_sort(rest.begin(), rest.end(), [](const Use &a, const Use &b) { return key(a.colour) < key(b.colour); });
        for (Rgb c : median_cut(rest, kEntries - static_cast<int>(entries.size())))
            entries.push_back(c);
    }

    // Index 0 is the surround; unused entries repeat the first painted colour
    // so that pure black names the surround alone.
    out.palette.fill(entries.empty() ? Rgb{1, 1, 1} : entries[0]);
    out.palette[0] = Rgb{};
    for (size_t i = 0; i < entries.size(); ++i)
        out.palette[i + 1] = entries[i];

    std::map<int, uint8_t> index_of;
    for (const Use &u : uses) {
        // The search starts at 1, so a painted colour is not given the surround's index. A colour
        // with its own entry has distance zero and stays exact; on a tie the lowest index wins.
        int best = 1;
        for (int i = 1; i <= static_cast<int>(entries.size()); ++i)
            if (distance(u.colour, out.palette[i]) < distance(u.colour, out.palette[best]))
                best = i;
        index_of[key(u.colour)] = static_cast<uint8_t>(best);
    }
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            Rgb c;
            if (painted_colour(painting.argb(x, y), c))
                out.pixels[static_cast<size_t>(y) * out.width + x] = index_of[key(c)];
        }
    return out;
}

std::vector<uint8_t> PalettePicture::bmp_file() const
{
    // Rounds up to a multiple of 4: width 255 gives 258 & ~3 = 256, one padding byte per row.
    const uint32_t row_bytes = (static_cast<uint32_t>(width) + 3u) & ~3u;
    const uint32_t pixel_offset = 14 + 40 + 256 * 4;
    const uint32_t file_size = pixel_offset + row_bytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    out.reserve(file_size);
    out.push_back('B');
    out.push_back('M');
    put_u32(out, file_size);
    put_u32(out, 0);
    put_u32(out, pixel_offset);
    put_u32(out, 40); // BITMAPINFOHEADER
    put_u32(out, static_cast<uint32_t>(width));
    put_u32(out, static_cast<uint32_t>(height)); // positive: bottom-up
    put_u16(out, 1);
    put_u16(out, 8);
    put_u32(out, 0); // BI_RGB, uncompressed
    put_u32(out, row_bytes * static_cast<uint32_t>(height));
    put_u32(out, 2835);
    put_u32(out, 2835);
    put_u32(out, 256);
    put_u32(out, 0);
    // BMP palette entries are stored blue, green, red and a reserved zero byte.
    for (const Rgb &c : palette) {
        out.push_back(static_cast<uint8_t>(c.b));
        out.push_back(static_cast<uint8_t>(c.g));
        out.push_back(static_cast<uint8_t>(c.r));
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x)
            out.push_back(index(x, y));
        for (uint32_t pad = static_cast<uint32_t>(width); pad < row_bytes; ++pad)
            out.push_back(0);
    }
    return out;
}

bool PalettePicture::write_png(const std::string &path) const
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Writing pixels directly needs this flush before and the mark_dirty call after, or cairo may
    // work from stale contents.
    cairo_surface_flush(surface);
    unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            // Alpha is either 0 or 255 here, so the premultiplied value cairo expects equals the
            // plain colour.
            const uint32_t argb = surround(x, y) ? 0u
                                                 : 0xFF000000u | static_cast<uint32_t>(c.r) << 16 |
                                                       static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b);
            *reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * stride + 4 * static_cast<size_t>(x)) = argb;
        }
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace painter
