/*
 * flashlight_gauge.h - "Baterka", the clickable flashlight.
 *
 * A lamp on a round housing, 48 x 22 pixels. Its picture follows host
 * variable 364 (lamp turned right while it reads 0, left otherwise); a
 * click anywhere on it plays "Tavo6Click.wav" and sends host event 66241
 * with value 0, which the host answers by changing variable 364.
 *
 * Reads: host variable 364, through the icon's own slot. Produces: the
 * icon's picture number, one host event per click, the click sound.
 */
#ifndef FLASHLIGHT_GAUGE_H
#define FLASHLIGHT_GAUGE_H

#include <stdint.h>

#include "panel_abi.h"

#define FLASHLIGHT_CLICK_EVENT 66241u
#define FLASHLIGHT_LAMP_VARIABLE 364
#define FLASHLIGHT_CLICK_FILE "Tavo6Click.wav"

/* The icon's value callback: 1.0 (picture 1, lamp turned right) when the
 * icon's variable reads 0.0, else 0.0 (picture 0, lamp turned left).
 * `source` is the icon element. */
double flashlight_icon_value(void *source);

/* The mouse callback of the lamp: plays the click, sends the event,
 * returns 1. */
int32_t flashlight_click(PIXPOINT *point, uint32_t flags);

/* The gauge callback: service 2 sets the click sound up, 12 releases it. */
void flashlight_gauge_callback(GAUGEHDR *gauge, int32_t service, uint32_t extra);

/* The gauge's records, for tests. */
extern ELEMENT_STATIC_IMAGE flashlight_housing;
extern ELEMENT_ICON flashlight_lamp;
extern MOUSERECT flashlight_mouse_rects[];

#endif
