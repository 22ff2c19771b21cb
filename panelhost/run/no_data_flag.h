// no_data_flag.h - raises the panel's "NO DATA" flag (panel_flag.h) while
// any live feed is stalled (silent for --stall seconds), and takes it down
// when data comes again: what the window title says, shown on the panel
// itself, so that a full-screen window, a served page and a picture show it.
#pragma once

#include "drive/frame_loop.h"
#include "live_links.h"

namespace panelhost {

// Adds the frame input that does it; to be added after the links' own, so
// that each frame sees the stall state its input has just updated.
void flag_stalled_feeds(FrameLoop &loop, const LiveLinks &links);

} // namespace panelhost
