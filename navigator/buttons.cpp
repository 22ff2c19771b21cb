// buttons.cpp - the navigator's six push buttons: power, GO and the four
// arrows.
//
// Reads and writes: `navigator` (page, cursor, powered, target,
// last_target, alphabet_index, distance_index, on_task, task_letter,
// task_point); the task lookups set task_point_index and the point lookups
// set `selected_point`. Nothing is drawn here: the frame update shows the
// state in the next frame.
#include "buttons.h"

#include "navigator_pages.h"
#include "navigator_state.h"
#include "point_lists.h"
#include "text_field.h"
#include "waypoint_table.h"

namespace {

int32_t handled(uint32_t flags)
{
    return static_cast<int32_t>(flags);
}

// The turn point a task lookup found, if it names a loaded point. A lookup
// that found nothing leaves kNoPoint (or an index left over from a table
// that has since been reloaded with fewer points).
bool task_point_found()
{
    return is_loaded_point(navigator.task_point_index);
}

// Power-on: page 20, targets cleared, the file read anew, the home point
// (the first point whose attributes hold an upper-case H) made the target.
// The task fields keep their values.
void power_on()
{
    navigator.page = kPageNavigation;
    navigator.cursor = kViewStatus;
    navigator.target = 0;
    navigator.last_target = 0;
    navigator.alphabet_index = 0;
    navigator.distance_index = 0;
    reset_waypoint_tables();
    load_waypoint_database();
    for (int32_t i = 0; i < waypoints.point_count; ++i) {
        if (contains_text(waypoints.points[i].attributes, "H")) {
            navigator.target = i;
            break;
        }
    }
    select_point(navigator.target);
    navigator.powered = 1;
}

// Entering page 22 previews the turn point after the one being flown.
void enter_task_point_page()
{
    navigator.cursor = 0;
    navigator.task_point += 1;
    next_task_point();
    if (task_point_found())
        select_point(navigator.task_point_index);
}

void enter_distance_page()
{
    navigator.cursor = 0;
    build_distance_list();
    navigator.distance_index = select_by_distance(0);
}

// Entry actions after Right; `navigator.page` is the page now shown.
void enter_after_right()
{
    switch (navigator.page) {
    case kPagePosition:
    case kPageWind:
    case kPageNavigation:
        navigator.cursor = 0;
        break;
    case kPageLastPoint:
        navigator.cursor = 0;
        select_point(navigator.last_target);
        break;
    case kPageTaskPoint:
        enter_task_point_page();
        break;
    case kPageAlphabet:
        // Leaving page 22 takes the preview back.
        navigator.task_point -= 1;
        navigator.cursor = 0;
        navigator.alphabet_index = select_by_name(0);
        break;
    case kPageTurnDistance:
    case kPageLandDistance:
        enter_distance_page();
        break;
    case kPageTaskSelect:
        navigator.cursor = 0; // the entry view
        break;
    default:
        break;
    }
}

// Entry actions after Left; `navigator.page` is the page now shown.
void enter_after_left()
{
    switch (navigator.page) {
    case kPageUnitInfo:
    case kPagePosition:
    case kPageWind:
        navigator.cursor = 0;
        break;
    case kPageNavigation:
        navigator.cursor = 0;
        select_point(navigator.target);
        break;
    case kPageLastPoint:
        navigator.cursor = 0;
        // Leaving page 22 takes the preview back.
        navigator.task_point -= 1;
        select_point(navigator.last_target);
        break;
    case kPageTaskPoint:
        enter_task_point_page();
        break;
    case kPageAlphabet:
        navigator.cursor = 0;
        navigator.alphabet_index = select_by_name(0);
        break;
    case kPageTurnDistance:
    case kPageLandDistance:
        enter_distance_page();
        break;
    default:
        // 26 from 27 and 27 from 28 keep the cursor.
        break;
    }
}

// Page 26 with cursor 1: the arrows browse the chosen task's screens.
bool browsing_task()
{
    return navigator.page == kPageTaskSelect && navigator.cursor == 1;
}

void return_to_navigation()
{
    navigator.page = kPageNavigation;
    navigator.cursor = kViewStatus;
}

// GO on a list page: the picked point becomes the target and a task being
// flown is abandoned. A pick that found no loaded point (an empty list)
// chooses nothing: target, last target and task stay as they were.
void go_to_picked_point(int32_t picked)
{
    if (is_loaded_point(picked)) {
        navigator.on_task = 0;
        navigator.last_target = navigator.target;
        navigator.target = picked;
    }
    select_point(navigator.target);
    return_to_navigation();
}

// GO with Yes on page 28: fly the task from its turn point 0. The lookup
// result is cleared first, so that only a start point found now can become
// the target; a task without a start point is not started and the target
// stays, as when GO on page 22 finds the task ended.
void start_task()
{
    return_to_navigation();
    navigator.on_task = 1;
    navigator.task_point = 0;
    navigator.task_point_index = kNoPoint;
    show_task_point();
    if (task_point_found()) {
        navigator.last_target = navigator.target;
        navigator.target = navigator.task_point_index;
    } else {
        navigator.on_task = 0;
    }
    select_point(navigator.target);
}

} // namespace

bool is_loaded_point(int32_t index)
{
    return index >= 0 && index < waypoints.point_count;
}

int32_t press_on(PIXPOINT *, uint32_t flags)
{
    if (navigator.powered == 1)
        navigator.powered = 0;
    else
        power_on();
    return handled(flags);
}

int32_t press_right(PIXPOINT *, uint32_t flags)
{
    if (browsing_task()) {
        if (navigator.task_point < kLastTaskScreen)
            navigator.task_point += 1;
        show_task_point();
    } else if (navigator.page < kPageTaskSelect) {
        navigator.page += 1;
        enter_after_right();
    }
    return handled(flags);
}

int32_t press_left(PIXPOINT *, uint32_t flags)
{
    if (browsing_task()) {
        if (navigator.task_point > 0)
            navigator.task_point -= 1;
        show_task_point();
    } else {
        if (navigator.page > kPageUnitInfo)
            navigator.page -= 1;
        enter_after_left();
    }
    return handled(flags);
}

int32_t press_up(PIXPOINT *, uint32_t flags)
{
    NavigatorState &n = navigator;
    switch (n.page) {
    case kPagePosition:
        if (n.cursor > 0)
            n.cursor -= 1;
        break;
    case kPageNavigation:
        n.cursor -= 1;
        if (n.cursor < kViewComment)
            n.cursor = kViewElevation;
        break;
    case kPageAlphabet:
        if (n.cursor > 0) {
            n.cursor -= 1;
            n.alphabet_index = select_by_name(n.cursor);
        }
        break;
    case kPageTurnDistance:
    case kPageLandDistance:
        if (n.cursor > 0) {
            n.cursor -= 1;
            n.distance_index = select_by_distance(n.cursor);
        }
        break;
    case kPageTaskSelect:
        // The letter changes only on the task's head screen.
        if (n.cursor == 1 && n.task_point == 0) {
            if (n.task_letter > 0)
                n.task_letter -= 1;
            show_task_point();
        }
        break;
    case kPageDeclare:
    case kPageStartTask:
        if (n.cursor == kAnswerYes)
            n.cursor = kAnswerNo;
        break;
    default:
        break;
    }
    return handled(flags);
}

int32_t press_down(PIXPOINT *, uint32_t flags)
{
    NavigatorState &n = navigator;
    switch (n.page) {
    case kPagePosition:
        if (n.cursor < 2)
            n.cursor += 1;
        break;
    case kPageNavigation:
        n.cursor += 1;
        if (n.cursor > kViewElevation)
            n.cursor = kViewComment;
        break;
    case kPageAlphabet:
        if (n.cursor < waypoints.name_count - 1) {
            n.cursor += 1;
            n.alphabet_index = select_by_name(n.cursor);
        }
        break;
    case kPageTurnDistance:
    case kPageLandDistance:
        if (n.cursor < waypoints.distance_count - 1) {
            n.cursor += 1;
            n.distance_index = select_by_distance(n.cursor);
        }
        break;
    case kPageTaskSelect:
        if (n.cursor == 1 && n.task_point == 0) {
            if (n.task_letter < kLastTaskLetter)
                n.task_letter += 1;
            show_task_point();
        }
        break;
    case kPageDeclare:
    case kPageStartTask:
        if (n.cursor == kAnswerNo)
            n.cursor = kAnswerYes;
        break;
    default:
        break;
    }
    return handled(flags);
}

int32_t press_go(PIXPOINT *, uint32_t flags)
{
    NavigatorState &n = navigator;
    switch (n.page) {
    case kPageUnitInfo:
    case kPagePosition:
    case kPageWind:
    case kPageNavigation:
        return_to_navigation();
        break;
    case kPageLastPoint: {
        n.on_task = 0;
        const int32_t previous = n.target;
        n.target = n.last_target;
        n.last_target = previous;
        select_point(n.target);
        return_to_navigation();
        break;
    }
    case kPageTaskPoint:
        return_to_navigation();
        if (task_point_found())
            n.target = n.task_point_index; // last_target stays
        else
            n.on_task = 0; // the task has ended; the target stays
        select_point(n.target);
        break;
    case kPageAlphabet:
        go_to_picked_point(n.alphabet_index);
        break;
    case kPageTurnDistance:
    case kPageLandDistance:
        go_to_picked_point(n.distance_index);
        break;
    case kPageTaskSelect:
        if (n.cursor == 0) {
            n.cursor = 1;
            n.task_letter = 0;
            n.task_point = 0;
            show_task_point();
        } else {
            n.page = kPageDeclare;
            n.cursor = kAnswerNo;
        }
        break;
    case kPageDeclare:
        if (n.cursor == kAnswerNo) {
            return_to_navigation();
            select_point(n.target);
        } else {
            n.page = kPageStartTask;
            n.cursor = kAnswerNo;
        }
        break;
    case kPageStartTask:
        if (n.cursor == kAnswerNo) {
            return_to_navigation();
            select_point(n.target);
        } else {
            start_task();
        }
        break;
    default:
        break;
    }
    return handled(flags);
}
