#include "no_data_flag.h"

namespace panelhost {

void flag_stalled_feeds(FrameLoop &loop, const LiveLinks &links)
{
    loop.add_frame_input([&loop, &links](uint64_t) { loop.host().panel().show_no_data_flag(!links.status().empty()); });
}

} // namespace panelhost
