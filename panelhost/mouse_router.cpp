#include "mouse_router.h"

#include <algorithm>

namespace panelhost {

void MouseRouter::install(MOUSERECT *list, GAUGEHDR *gauge, PIXPOINT size)
{
    for (Entry &e : entries_)
        if (e.list == list) {
            e.gauge = gauge;
            e.size = size;
            return;
        }
    entries_.push_back({list, gauge, size, false});
}

void MouseRouter::enroll(MOUSERECT *list, GAUGEHDR *gauge)
{
    for (Entry &e : entries_)
        if (e.list == list) {
            e.gauge = gauge;
            e.registered = true;
            return;
        }
    entries_.push_back({list, gauge, {0, 0}, true});
}

void MouseRouter::withdraw(MOUSERECT *list, GAUGEHDR *)
{
    for (const MOUSERECT *r = list; r != nullptr && r->type != MOUSE_RECT_END_OF_LIST; ++r)
        if (r == held_.rect)
            held_ = {};
    std::erase_if(entries_, [list](const Entry &e) { return e.list == list; });
}

bool MouseRouter::registered(const MOUSERECT *list) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [list](const Entry &e) { return e.list == list && e.registered; });
}

std::vector<const MOUSERECT *> MouseRouter::buttons(const GAUGEHDR *gauge) const
{
    std::vector<const MOUSERECT *> found;
    for (const Entry &e : entries_) {
        if (!e.registered || e.gauge != gauge || e.list == nullptr)
            continue;
        for (const MOUSERECT *r = e.list; r->type != MOUSE_RECT_END_OF_LIST; ++r)
            if (r->type == MOUSE_RECT_CHILD && r->callback != nullptr && (r->mouse_flags & MOUSE_LEFT_SINGLE) != 0)
                found.push_back(r);
    }
    return found;
}

MOUSERECT *MouseRouter::hit(const GAUGEHDR *gauge, int x, int y) const
{
    for (const Entry &e : entries_) {
        if (!e.registered || e.gauge != gauge || e.list == nullptr)
            continue;
        for (MOUSERECT *r = e.list; r->type != MOUSE_RECT_END_OF_LIST; ++r) {
            if (r->type != MOUSE_RECT_CHILD || r->callback == nullptr ||
                (r->mouse_flags & MOUSE_LEFT_SINGLE) == 0)
                continue;
            const PIXBOX &b = r->box;
            // Widen before adding so that no box size can overflow.
            if (x >= b.x && static_cast<int64_t>(x) < static_cast<int64_t>(b.x) + b.width && y >= b.y &&
                static_cast<int64_t>(y) < static_cast<int64_t>(b.y) + b.height)
                return r;
        }
    }
    return nullptr;
}

uint32_t MouseRouter::send(GAUGEHDR *gauge, int x, int y, uint32_t flags)
{
    MOUSERECT *r = hit(gauge, x, y);
    // A repeat while the button is held goes only to rectangles that ask
    // for repeats.
    if (r == nullptr || ((flags & MOUSE_REPEAT) != 0 && (r->mouse_flags & MOUSE_REPEAT) == 0))
        return 0;
    PIXPOINT point{x, y};
    r->callback(&point, flags);
    return r->mouse_flags;
}

uint32_t MouseRouter::press(GAUGEHDR *gauge, int x, int y)
{
    held_ = {gauge, x, y, hit(gauge, x, y)};
    return send(gauge, x, y, MOUSE_LEFT_SINGLE);
}

bool MouseRouter::repeat_held()
{
    // The rectangle pressed, if it is still the one there (its list may
    // have been withdrawn or replaced since).
    if (held_.rect == nullptr || hit(held_.gauge, held_.x, held_.y) != held_.rect)
        return false;
    return send(held_.gauge, held_.x, held_.y, MOUSE_LEFT_SINGLE | MOUSE_REPEAT) != 0;
}

void MouseRouter::release()
{
    held_ = {};
}

} // namespace panelhost
