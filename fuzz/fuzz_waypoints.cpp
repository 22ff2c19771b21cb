// Fuzz target: the waypoint file. The bytes load as "ROUTICA.dat" would;
// then the name and distance lists are built, every task's turn points
// looked up, and every page shows one frame with the cursor at each end
// of its range, the buttons pressed on the way.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "buttons.h"
#include "navigator_rig.h"
#include "navigator_pages.h"
#include "navigator_state.h"
#include "point_lists.h"
#include "waypoint_table.h"

namespace {

int32_t (*const kButtons[])(PIXPOINT *, uint32_t) = {press_go, press_up, press_down, press_left, press_right};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzzsupport::NavigatorRig bench("");
    bench.start();
    load_waypoint_bytes(reinterpret_cast<const char *>(data), size);
    navigator.powered = 1;

    for (int32_t position : {0, waypoints.name_count - 1, waypoints.name_count, kListEntries - 1})
        select_by_name(position);
    for (int32_t page : {kPageTurnDistance, kPageLandDistance}) {
        navigator.page = page;
        build_distance_list();
        for (int32_t position : {0, waypoints.distance_count - 1, kListEntries - 1})
            select_by_distance(position);
    }
    for (int32_t letter = 0; letter <= kLastTaskLetter; ++letter) {
        navigator.task_letter = letter;
        for (int32_t point = 0; point <= kLastTaskScreen; ++point) {
            navigator.task_point = point;
            next_task_point();
            show_task_point();
        }
    }

    uint64_t clock_ms = 0;
    PIXPOINT click = {0, 0};
    for (int32_t page = kPageUnitInfo; page <= kPageStartTask; ++page) {
        for (int32_t cursor : {-1, 1}) {
            navigator.page = page;
            navigator.cursor = cursor;
            navigator.powered = 1;
            clock_ms += 2000;
            bench.frame(clock_ms);
        }
        // A press of each button from this page (ON would reload the file).
        for (auto *button : kButtons) {
            navigator.page = page;
            navigator.powered = 1;
            button(&click, MOUSE_LEFT_SINGLE);
        }
        clock_ms += 2000;
        bench.frame(clock_ms);
    }
    bench.finish();
    return 0;
}
