// panel_flag.h - the host's own flag over the panel, drawn like an
// instrument's off flag: a red box with "NO DATA" in white block letters,
// for a live feed that has stopped. The host draws it, not a gauge, so it
// shows the same in the window, on served pages and in pictures.
#pragma once

#include "framebuffer.h"

namespace panelhost {

struct FlagBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the flag goes on a panel of that size: centred, at most the
// panel's size.
FlagBox no_data_flag_box(int panel_width, int panel_height);

// Draws the flag into `panel` at `box`.
void draw_no_data_flag(Framebuffer &panel, const FlagBox &box);

} // namespace panelhost
