#include "flashlight_gauge.h"

#include "click_sound.h"
#include "gauge_skeleton.h"
#include "module_imports.h"

namespace {

ELEMENT_HEADER *const housing_children[] = {&flashlight_lamp.header, nullptr};

ELEMENT_HEADER *const root_element = &flashlight_housing.header;

} // namespace

// The lamp: picture 0 (bitmap 0x1000) turned left, picture 1 (0x1001)
// turned right, chosen by flashlight_icon_value.
ELEMENT_ICON flashlight_lamp = {
    {ELEMENT_KIND_ICON, 0x1000, {0, 0}, {0, 0}, 3, nullptr, nullptr, 0, {0, 0}, nullptr},
    {{FLASHLIGHT_LAMP_VARIABLE, 0, 0.0}, flashlight_icon_value, 0.0},
    2,
    1,
    ICON_SWITCH_NONZERO_IS_PICTURE_1,
    0.0,
    0.0,
};

// The housing alone (bitmap 0x2000), the gauge's background.
ELEMENT_STATIC_IMAGE flashlight_housing = {
    {ELEMENT_KIND_STATIC_IMAGE, 0x2000, {0, 0}, {0, 0}, 1, housing_children, nullptr, 0, {0, 0},
     nullptr},
};

// One clickable box over the whole picture; the host installs the list.
MOUSERECT flashlight_mouse_rects[] = {
    {MOUSE_RECT_PARENT, {0, 0, 0, 0}, -1, 43850, 0, nullptr},
    {MOUSE_RECT_CHILD, {0, 0, 48, 22}, 5, 0, MOUSE_LEFT_SINGLE, flashlight_click},
    {MOUSE_RECT_END_OF_PARENT, {0, 0, 0, 0}, -1, 0, 0, nullptr},
    {MOUSE_RECT_END_OF_LIST, {0, 0, 0, 0}, 0, 0, 0, nullptr},
};

GAUGEHDR gauge_header = standard_gauge_header(GAUGE_VERSION_700, "Baterka", &root_element, 100,
                                                 flashlight_mouse_rects, flashlight_gauge_callback);

// No module variables, no own mouse list: the host installs the header's.
const GAUGE_CONTENT gauge_content = {nullptr, nullptr, 0, nullptr};

double flashlight_icon_value(void *source)
{
    const ELEMENT_ICON *icon = static_cast<const ELEMENT_ICON *>(source);
    return icon->source.var.value == 0.0 ? 1.0 : 0.0;
}

int32_t flashlight_click(PIXPOINT *point, uint32_t flags)
{
    (void)point;
    (void)flags;
    // A silent or switched-off player changes nothing here.
    click_sound_play(FLASHLIGHT_CLICK_FILE);
    panel_host()->trigger_key_event(FLASHLIGHT_CLICK_EVENT, 0);
    return 1;
}

void flashlight_gauge_callback(GAUGEHDR *gauge, int32_t service, uint32_t extra)
{
    (void)gauge;
    (void)extra;
    if (service == GAUGE_SERVICE_INSTALLED)
        click_sound_setup();
    else if (service == GAUGE_SERVICE_KILLED)
        click_sound_release();
}
