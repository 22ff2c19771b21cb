// point_lists.h - picking points by name and by distance, and the task turn
// point lookups.
#pragma once

#include <cstdint>

// Selects the point named by name_list entry `position`; returns its index,
// or point_count (selection unchanged) when no point has that name.
int32_t select_by_name(int32_t position);
// Rebuilds distance_list and the listed points' distance keys for page 24
// (turn points) or 25 (landables), at most kListEntries points.
void build_distance_list();
// Selects the first point whose key equals distance_list entry `position`;
// returns its index, or point_count (the empty record) when none does.
int32_t select_by_distance(int32_t position);
// Turn point `task_point` of task `task_letter`: task_point_index and
// second_line (kNoPoint when no task line serves it).
void next_task_point();
// Turn point `task_point` - 1 (0 for 0) of task `task_letter` for the task
// selection pages: task_point_index, second_line and the leg distance in
// distance_text.
void show_task_point();
