// page_texts.h - the texts of the twelve pages, and the element callbacks
// that hand the screen lines, value fields and icon states to the host.
#pragma once

// Writes the current page's title line and, where the page has its own,
// second line, and blanks the figures the page does not show. Called by
// frame_update in every powered frame.
void write_page_texts();

// Element callbacks, run after frame_update in the element list's order.
// The string callbacks return the slot's incoming value unchanged; the icon
// callbacks return the picture to show.
double second_line_cb(void *source);
double course_arrow_cb(void *source);
double bearing_label_cb(void *source);
double distance_label_cb(void *source);
double track_label_cb(void *source);
double satellite_cb(void *source);
double bearing_field_cb(void *source);
double track_field_cb(void *source);
double distance_field_cb(void *source);
