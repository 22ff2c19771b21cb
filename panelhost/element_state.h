// element_state.h - what the host keeps for one element between frames,
// from element_list_install to element_list_kill.
#pragma once

#include <vector>

#include "bitmap.h"
#include "panel_abi.h"

struct PANEL_ELEMENT_STATE {
    // Needles, sliders, sprites and static images: one picture; icons: one
    // per picture number. A picture the module lacks stays empty.
    std::vector<panelhost::Picture> pictures;
    // The slots' values of the last update, in slot order.
    double values[3] = {0, 0, 0};
    // Needle: the shown direction, degrees clockwise from 12 o'clock, turned
    // towards the value's direction at most the needle's largest turn per
    // update.
    double needle_deg = 0;
    // Icon: the picture shown.
    int picture = 0;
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
