/*
 * platform_clock.h - the panel's millisecond clock.
 *
 * One clock for the host and every module it loads: it lives in the
 * platform library, which the host and the modules link dynamically, so all
 * of them read the same value. The host owns it: in a window it runs in real
 * time from the moment the platform library is loaded; in a script or a
 * replay the host sets it and it stands still between settings.
 */
#ifndef PLATFORM_CLOCK_H
#define PLATFORM_CLOCK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Milliseconds on the panel clock. Modules call this; any thread. */
uint64_t platform_clock_ms(void);

/* Host only: from now on the clock reads `ms` until set again. */
void platform_clock_set_ms(uint64_t ms);

/* Host only: from now on the clock runs in real time, continuing from its
 * current reading. */
void platform_clock_run_real_time(void);

#ifdef __cplusplus
}
#endif

#endif
