// element_state.h - what the host keeps for one element between frames,
// from element_list_install to element_list_kill: the element's pictures,
// what the last update produced, and what the renderer last drew. `show`,
// the renderer and its change tracking all read this one record.
#pragma once

#include <string>
#include <vector>

#include "bitmap.h"
#include "panel_abi.h"
#include "pixman_image.h"

namespace panelhost {

// How an element looked when it was drawn: the placement its values gave
// (needle direction, offsets and rotation, icon picture, text). Two equal
// looks draw the same pixels.
struct ElementLook {
    double x = 0, y = 0;   // where a sprite or slider puts its picture
    double turn_deg = 0;   // a needle's or sprite's turn, clockwise
    int picture = 0;       // an icon's picture
    std::string text;
    bool operator==(const ElementLook &) const = default;
};

} // namespace panelhost

struct PANEL_ELEMENT_STATE {
    // Needles, sliders, sprites and static images: one picture; icons: one
    // per picture number. A picture the module lacks stays empty. `images`
    // are pixman views, made once at install, of each picture's opaque
    // part: the box `opaque` (a needle's picture is mostly transparent, and
    // turning it costs by the pixel).
    std::vector<panelhost::Picture> pictures;
    std::vector<panelhost::PixmanImage> images;
    std::vector<PIXBOX> opaque;
    // What the last update produced: the slots' values in slot order, the
    // needle's shown direction (degrees clockwise from 12 o'clock, turned
    // towards the value's direction at most the needle's largest turn per
    // update), the icon's picture, and the text as it stood once the whole
    // tree was updated.
    int slot_count = 0;
    double values[3] = {0, 0, 0};
    double needle_deg = 0;
    int picture = 0;
    std::string text;
    // The renderer's record of its last drawing of the element.
    bool drawn = false;
    panelhost::ElementLook drawn_look;
    pixman_box32_t drawn_box{0, 0, 0, 0};
};

namespace panelhost {

// The value slots of an element, in slot order; `count` is 0 to 3.
struct ElementSlots {
    ELEMENT_SOURCE *slot[3] = {nullptr, nullptr, nullptr};
    int count = 0;
};
ElementSlots element_slots(ELEMENT_HEADER *element);

// Calls `visit` on `root` and every element below it, in list order (the
// root, then depth first, children in order).
template <typename Visit>
void walk_elements(ELEMENT_HEADER *root, Visit &&visit)
{
    if (root == nullptr)
        return;
    visit(root);
    if (root->children != nullptr)
        for (ELEMENT_HEADER *const *child = root->children; *child != nullptr; ++child)
            walk_elements(*child, visit);
}

// The picture an icon shows for a value: the value's whole part, limited to
// the icon's pictures; 0 for a value that is not a number.
int icon_picture(const ELEMENT_ICON &icon, double value);

} // namespace panelhost
