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

    // The left button: a press is one click (MOUSE_LEFT_SINGLE) to the
    // rectangle at the point, remembered while the button stays down;
    // repeat_held calls it again with MOUSE_REPEAT added if it asks for
    // repeats and is still there; release forgets it. press returns the
    // rectangle's mouse flags (0 when no callback ran).
    uint32_t press(GAUGEHDR *gauge, int x, int y);
    // Returns whether a callback ran.
    bool repeat_held();
    void release();

    // Calls the rectangle at the point with `flags`; with MOUSE_REPEAT in
    // `flags` only a rectangle that asks for repeats. Returns the
    // rectangle's own mouse flags, 0 when no callback ran.
    uint32_t send(GAUGEHDR *gauge, int x, int y, uint32_t flags);

private:
    struct Entry {
        MOUSERECT *list;
        GAUGEHDR *gauge;
        PIXPOINT size;
        bool registered;
    };
    std::vector<Entry> entries_;
    struct Held {
        GAUGEHDR *gauge = nullptr;
        int x = 0, y = 0;
        const MOUSERECT *rect = nullptr;
    } held_;
};

} // namespace panelhost
