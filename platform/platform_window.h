/*
 * platform_window.h - the host's main window, as other code finds it.
 *
 * The panel host registers its main window under a class name when it
 * starts ("FS98MAIN"); a module that needs the host's window (the click
 * sound shares the sound device with it) looks it up by that class name.
 * There is no real window behind a handle: it names the registration, and
 * stays valid until the host unregisters it.
 *
 * Host thread only, like every module routine that calls it.
 */
#ifndef PLATFORM_WINDOW_H
#define PLATFORM_WINDOW_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlatformWindow PlatformWindow;

/* Longest class name accepted, in bytes without the terminator. */
#define PLATFORM_WINDOW_CLASS_MAX 255

/* Host: registers its main window under `class_name`. Returns the window,
 * or NULL when the name is NULL, empty, longer than
 * PLATFORM_WINDOW_CLASS_MAX or already registered. */
PlatformWindow *platform_window_register(const char *class_name);

/* Any code on the host thread: the window registered under `class_name`
 * (compared byte for byte), or NULL when there is none. */
PlatformWindow *platform_window_find(const char *class_name);

/* Host: removes the registration; the handle is invalid afterwards.
 * NULL or an unknown handle does nothing. */
void platform_window_unregister(PlatformWindow *window);

#ifdef __cplusplus
}
#endif

#endif
