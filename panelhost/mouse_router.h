// mouse_router.h - the registered mouse lists and the routing of clicks to
// their rectangles' callbacks.
#pragma once

#include <vector>

#include "panel_abi.h"

namespace panelhost {

class MouseRouter {
public:
    void install(MOUSERECT *list, GAUGEHDR *gauge, PIXPOINT size);
    void enroll(MOUSERECT *list, GAUGEHDR *gauge);
    void withdraw(MOUSERECT *list, GAUGEHDR *gauge);

    // The first child rectangle of a registered list of `gauge` that
    // contains the point (x from box.x up to but not including x + width,
    // likewise y) and answers a left click; nullptr for none.
    MOUSERECT *hit(const GAUGEHDR *gauge, int x, int y) const;

    bool registered(const MOUSERECT *list) const;

    // The child rectangles of the registered lists of `gauge` that answer a
    // left click, in list order: the gauge's buttons.
    std::vector<const MOUSERECT *> buttons(const GAUGEHDR *gauge) const;

private:
    struct Entry {
        MOUSERECT *list;
        GAUGEHDR *gauge;
        PIXPOINT size;
        bool registered;
    };
    std::vector<Entry> entries_;
};

} // namespace panelhost
