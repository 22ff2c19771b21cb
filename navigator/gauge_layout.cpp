// gauge_layout.cpp - the "Quellmark ROUTICA" gauge as static data: header,
// element tree, mouse list, module variables, and the generate hook that
// re-arms the stopwatch.
//
// The host draws everything from these records: the background bitmap, the
// two screen lines, five icons and five short text fields. Positions are
// pixels of the 315 x 315 background bitmap.
#include "gauge_elements.h"

#include "buttons.h"
#include "frame_update.h"
#include "gauge_skeleton.h"
#include "module_variables.h"
#include "navigator_state.h"
#include "page_texts.h"
#include "text_field.h"

namespace {

// Screen text style: dark text on the screen grey of the background.
constexpr uint32_t kScreenTextColor = PANEL_RGB(16, 16, 16);
constexpr uint32_t kScreenGrey = PANEL_RGB(165, 165, 165);
constexpr const char *kScreenFont = "Terminal";
constexpr int32_t kScreenFontWeight = 700;
constexpr int32_t kScreenFontCharset = 1;
constexpr uint32_t kCentredSingleLine = 0x25;

// Every string reads host variable 1 in its first slot; its callback, if
// any, returns that value unchanged.
constexpr int32_t kStringSourceVar = 1;

// Icon pictures are ids base, base + 3, base + 6, ...
constexpr int32_t kIconIdStep = 3;

constexpr ELEMENT_HEADER element_header(int32_t kind, int32_t bitmap_id, PIXPOINT position,
                                        uint32_t draw_flags,
                                        ELEMENT_HEADER *const *children = nullptr)
{
    return {kind, bitmap_id, position, {0, 0}, draw_flags, children, nullptr, 0, {0, 0}, nullptr};
}

constexpr ELEMENT_STRING screen_string(PIXPOINT position, PIXPOINT size, int32_t char_count,
                                       PANEL_VALUE_CALLBACK callback)
{
    return {
        element_header(ELEMENT_KIND_STRING, ELEMENT_NO_BITMAP, position, 2),
        {{{kStringSourceVar, 0, 0.0}, callback, 0.0}, {{0, 0, 0.0}, nullptr, 0.0},
         {{0, 0, 0.0}, nullptr, 0.0}},
        size,
        char_count,
        kScreenTextColor,
        kScreenGrey,
        kScreenTextColor,
        kScreenFont,
        kScreenFontWeight,
        kScreenFontCharset,
        kCentredSingleLine,
        nullptr,
    };
}

constexpr ELEMENT_ICON screen_icon(int32_t bitmap_id, PIXPOINT position, int32_t picture_count,
                                   PANEL_VALUE_CALLBACK callback)
{
    return {
        element_header(ELEMENT_KIND_ICON, bitmap_id, position, 3),
        {{0, 0, 0.0}, callback, 0.0},
        picture_count,
        kIconIdStep,
        ICON_SWITCH_VALUE_IS_PICTURE,
        0.0,
        0.0,
    };
}

constexpr MOUSERECT mouse_rect(int32_t type)
{
    return {type, {0, 0, 0, 0}, -1, 0, 0, nullptr};
}

// A push button: a 30 x 30 box over the button drawn on the background,
// with cursor 5 and help id 0.
constexpr MOUSERECT button(int32_t x, int32_t y, uint32_t flags, PANEL_MOUSE_CALLBACK callback)
{
    return {MOUSE_RECT_CHILD, {x, y, 30, 30}, 5, 0, flags, callback};
}

constexpr uint32_t kClick = MOUSE_LEFT_SINGLE;
constexpr uint32_t kClickRepeating = MOUSE_LEFT_SINGLE | MOUSE_REPEAT;

} // namespace

constinit ELEMENT_STRING title_line_element = screen_string({39, 83}, {240, 34}, kScreenLineChars, frame_update);
constinit ELEMENT_STRING second_line_element = screen_string({39, 118}, {240, 34}, kScreenLineChars, second_line_cb);
constinit ELEMENT_ICON arrow_strip = screen_icon(0x2000, {80, 153}, 10, course_arrow_cb);
constinit ELEMENT_ICON bearing_label = screen_icon(0x3000, {45, 180}, 3, bearing_label_cb);
constinit ELEMENT_ICON distance_label = screen_icon(0x4000, {42, 206}, 2, distance_label_cb);
constinit ELEMENT_ICON track_label = screen_icon(0x5000, {243, 183}, 2, track_label_cb);
constinit ELEMENT_ICON satellite_mark = screen_icon(0x6000, {196, 209}, 2, satellite_cb);
constinit ELEMENT_STRING bearing_field = screen_string({85, 174}, {60, 34}, 3, bearing_field_cb);
constinit ELEMENT_STRING track_field = screen_string({180, 174}, {60, 34}, 3, track_field_cb);
// The three distance cells overlap so that, centred, the whole part, the
// point and the tenths digit stand side by side; distance_field_cb writes
// all three.
constinit ELEMENT_STRING distance_point = screen_string({139, 203}, {20, 34}, 1, nullptr);
constinit ELEMENT_STRING distance_whole = screen_string({85, 203}, {60, 34}, 3, distance_field_cb);
constinit ELEMENT_STRING distance_tenths = screen_string({151, 203}, {20, 34}, 1, nullptr);

namespace {

// Update order matters: the title line (frame_update) comes first, and the
// bearing label (which may write the ground speed into the bearing text)
// before the bearing field.
ELEMENT_HEADER *const background_children[] = {
    &title_line_element.header,
    &second_line_element.header,
    &arrow_strip.header,
    &bearing_label.header,
    &distance_label.header,
    &track_label.header,
    &satellite_mark.header,
    &bearing_field.header,
    &track_field.header,
    &distance_point.header,
    &distance_whole.header,
    &distance_tenths.header,
    nullptr,
};

} // namespace

constinit ELEMENT_STATIC_IMAGE background = {
    element_header(ELEMENT_KIND_STATIC_IMAGE, 0x1000, {0, 0}, 1, background_children),
};

ELEMENT_HEADER *const gauge_root = &background.header;

MOUSERECT navigator_mouse_list[kNavigatorMouseRects] = {
    mouse_rect(MOUSE_RECT_PARENT),
    button(93, 16, kClick, press_on),
    button(190, 16, kClick, press_go),
    button(23, 269, kClick, press_left),
    button(104, 269, kClickRepeating, press_up),
    button(179, 269, kClickRepeating, press_down),
    button(259, 269, kClick, press_right),
    mouse_rect(MOUSE_RECT_END_OF_PARENT),
    mouse_rect(MOUSE_RECT_END_OF_LIST),
};

MODULE_VAR *const navigator_module_vars[kNavigatorModuleVars] = {
    &var_airspeed,       // 61, never read
    &var_altitude,       // 73
    &var_vertical_speed, // 65, never read
    &var_latitude,       // 71
    &var_longitude,      // 72
    &var_wind_speed,     // 343
    &var_wind_direction, // 344
    &var_units,          // 335
};

void rearm_stopwatch()
{
    navigator.stopwatch_running = 0;
    navigator.stopwatch_armed = 1;
}

double slot_value(void *source)
{
    return static_cast<const MODULE_VAR *>(source)->value;
}

void show_text(ELEMENT_STRING &element, const char *text)
{
    if (element.text != nullptr)
        copy_text(element.text, static_cast<size_t>(element.char_count) + 1, text);
}

GAUGEHDR gauge_header = standard_gauge_header(GAUGE_VERSION_610, "Quellmark ROUTICA", &gauge_root, 66);

const GAUGE_CONTENT gauge_content = {
    navigator_mouse_list,
    navigator_module_vars,
    kNavigatorModuleVars,
    rearm_stopwatch,
};
