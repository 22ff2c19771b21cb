// gauge_elements.h - the static records of the "Quellmark ROUTICA" gauge:
// its element tree, mouse list and module variable list.
//
// The element callbacks reach their own elements through these records: the
// host passes a callback only the slot's MODULE_VAR, and the text buffers
// that the host allocates at install hang off the string records.
#pragma once

#include "panel_abi.h"

// The element tree: `background` and its twelve children, in update order.
extern ELEMENT_STATIC_IMAGE background;
extern ELEMENT_STRING title_line_element;
extern ELEMENT_STRING second_line_element;
extern ELEMENT_ICON arrow_strip;
extern ELEMENT_ICON bearing_label;
extern ELEMENT_ICON distance_label;
extern ELEMENT_ICON track_label;
extern ELEMENT_ICON satellite_mark;
extern ELEMENT_STRING bearing_field;
extern ELEMENT_STRING track_field;
extern ELEMENT_STRING distance_point;
extern ELEMENT_STRING distance_whole;
extern ELEMENT_STRING distance_tenths;

// The variable that holds the root element (the header's element list).
extern ELEMENT_HEADER *const gauge_root;

// The six buttons, one parent rectangle with six children.
constexpr int kNavigatorMouseRects = 9;
extern MOUSERECT navigator_mouse_list[kNavigatorMouseRects];

// The module variables in the order the gauge initializes them:
// 61, 73, 65, 71, 72, 343, 344, 335.
constexpr int kNavigatorModuleVars = 8;
extern MODULE_VAR *const navigator_module_vars[kNavigatorModuleVars];

// Runs after every generate: stops the stopwatch and arms it again.
void rearm_stopwatch();

// The value the host put into a 610 callback's slot variable; `source` is
// that MODULE_VAR.
double slot_value(void *source);

// Writes `text` into the element's host buffer, cut to the element's
// character count; does nothing while the host has no buffer (gauge not
// installed).
void show_text(ELEMENT_STRING &element, const char *text);
