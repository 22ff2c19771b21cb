// region.h - a set of pixel rectangles (pixman's region), for the parts of
// a picture that changed.
#pragma once

#include <pixman.h>

namespace panelhost {

class Region {
public:
    Region() { pixman_region32_init(&r_); }
    ~Region() { pixman_region32_fini(&r_); }
    Region(const Region &) = delete;
    Region &operator=(const Region &) = delete;

    void add(int x, int y, int width, int height)
    {
        if (width > 0 && height > 0)
            pixman_region32_union_rect(&r_, &r_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    }
    void add(const Region &other) { pixman_region32_union(&r_, &r_, const_cast<pixman_region32_t *>(&other.r_)); }
    void clip(int x, int y, int width, int height)
    {
        pixman_region32_intersect_rect(&r_, &r_, x, y, static_cast<unsigned>(width > 0 ? width : 0),
                                       static_cast<unsigned>(height > 0 ? height : 0));
    }
    void clear() { pixman_region32_clear(&r_); }
    bool empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t *>(&r_)); }
    bool intersects(int x, int y, int width, int height) const
    {
        pixman_box32_t box{x, y, x + width, y + height};
        return width > 0 && height > 0 &&
               pixman_region32_contains_rectangle(const_cast<pixman_region32_t *>(&r_), &box) != PIXMAN_REGION_OUT;
    }
    // The rectangles, for a loop `for (const pixman_box32_t &b : region.boxes())`.
    struct Boxes {
        const pixman_box32_t *first;
        int count;
        const pixman_box32_t *begin() const { return first; }
        const pixman_box32_t *end() const { return first + count; }
    };
    Boxes boxes() const
    {
        int n = 0;
        const pixman_box32_t *b = pixman_region32_rectangles(const_cast<pixman_region32_t *>(&r_), &n);
        return {b, n};
    }
    pixman_region32_t *get() { return &r_; }

private:
    pixman_region32_t r_;
};

} // namespace panelhost
