// point_lists.h - picking points by name and by distance, and the task turn
// point lookups.
#pragma once

#include <cstdint>

int32_t select_by_name(int32_t position);
void build_distance_list();
int32_t select_by_distance(int32_t position);
void next_task_point();
void show_task_point();
