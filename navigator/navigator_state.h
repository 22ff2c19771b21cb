// navigator_state.h - the navigation computer's control state and its two
// screen lines.
#pragma once

#include <cstdint>

// Index that names no point; no table holds that many points.
constexpr int32_t kNoPoint = 999;

struct NavigatorState {
    int32_t page = 20;              // 17..28
    int32_t cursor = 0;             // meaning depends on the page
    int32_t powered = 0;
    int32_t target = 0;             // index into waypoints.points
    int32_t last_target = 0;
    int32_t alphabet_index = 0;
    int32_t distance_index = 0;
    int32_t on_task = 0;
    int32_t task_letter = 0;        // 0..9, "ABCDEFGHIJ"
    int32_t task_point = 0;
    int32_t task_point_index = 0;   // kNoPoint: the looked-up turn point does not exist
    int32_t zone = 0;               // 0 far, 1 close, 2 arrival
    int32_t previous_zone = 0;
    int32_t stopwatch_armed = 1;
    int32_t stopwatch_running = 0;
    int32_t stopwatch_point = 0;
    int32_t last_update_ms = 0;     // panel clock at the last recompute, modulo 2^32
};

extern NavigatorState navigator;

// The two 12-character screen lines. The navigator keeps them here and the
// string elements' callbacks copy them into the host's text buffers every
// frame, so that writers never depend on the gauge being installed.
constexpr int kScreenLineChars = 12;
extern char title_line[kScreenLineChars + 1];
extern char second_line[kScreenLineChars + 1];
