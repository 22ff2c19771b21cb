#include "element_state.h"

#include <cmath>

namespace panelhost {

ElementSlots element_slots(ELEMENT_HEADER *element)
{
    ElementSlots s;
    switch (element->kind) {
    case ELEMENT_KIND_NEEDLE:
        s.slot[0] = &reinterpret_cast<ELEMENT_NEEDLE *>(element)->source;
        s.count = 1;
        break;
    case ELEMENT_KIND_STRING: {
        auto *str = reinterpret_cast<ELEMENT_STRING *>(element);
        for (int i = 0; i < 3; ++i)
            s.slot[i] = &str->sources[i];
        s.count = 3;
        break;
    }
    case ELEMENT_KIND_SLIDER: {
        auto *slider = reinterpret_cast<ELEMENT_SLIDER *>(element);
        s.slot[0] = &slider->source_x;
        s.slot[1] = &slider->source_y;
        s.count = 2;
        break;
    }
    case ELEMENT_KIND_ICON:
        s.slot[0] = &reinterpret_cast<ELEMENT_ICON *>(element)->source;
        s.count = 1;
        break;
    case ELEMENT_KIND_SPRITE: {
        auto *sprite = reinterpret_cast<ELEMENT_SPRITE *>(element);
        s.slot[0] = &sprite->source_x;
        s.slot[1] = &sprite->source_y;
        s.slot[2] = &sprite->source_rotation;
        s.count = 3;
        break;
    }
    default:
        break;
    }
    return s;
}

int icon_picture(const ELEMENT_ICON &icon, double value)
{
    const int last = icon.picture_count > 0 ? icon.picture_count - 1 : 0;
    if (std::isnan(value))
        return 0;
    if (icon.switch_mode == ICON_SWITCH_NONZERO_IS_PICTURE_1)
        return value != 0 && last >= 1 ? 1 : 0;
    if (value <= 0)
        return 0;
    if (value >= last)
        return last;
    return static_cast<int>(value);
}

} // namespace panelhost
