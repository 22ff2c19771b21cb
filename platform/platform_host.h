/*
 * platform_host.h - what the panel host sets up in the platform layer.
 *
 * The host calls platform_host_startup once when it starts, before it loads
 * any module, and platform_host_shutdown once when it ends, after it has
 * unloaded them. Host thread only.
 */
#ifndef PLATFORM_HOST_H
#define PLATFORM_HOST_H

#ifdef __cplusplus
extern "C" {
#endif

/* Class name of the host's main window. */
#define PLATFORM_HOST_WINDOW_CLASS "FS98MAIN"
/* The settings key that holds the host's values. */
#define PLATFORM_HOST_SETTINGS_KEY "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\7.0"
/* Name of the default settings file inside the data folder. */
#define PLATFORM_HOST_SETTINGS_FILE_NAME "panelhost.settings"
/* "PlayerName" in the default settings file. */
#define PLATFORM_HOST_PLAYER_NAME "Pilot"

/*
 * Registers the host's main window (class PLATFORM_HOST_WINDOW_CLASS) and
 * loads the settings store:
 * - settings_file NULL: the default settings file,
 *   DATA_FOLDER/panelhost.settings (when the data folder is read-only, as
 *   installed under /usr: $XDG_CONFIG_HOME/panelhost/panelhost.settings or
 *   ~/.config/panelhost/panelhost.settings), is written anew (through a temporary
 *   file and a rename, so that hosts starting at the same time never read
 *   half a file) with the key PLATFORM_HOST_SETTINGS_KEY holding
 *   "PlayerName" = PLATFORM_HOST_PLAYER_NAME and "path" = data_folder, and
 *   then loaded;
 * - otherwise `settings_file` is loaded as it is (a user's or a test's own
 *   file, for instance named by the environment variable
 *   PANELHOST_SETTINGS, which the host passes here).
 * Returns 0, or non-zero after a message on standard error that names the
 * file ("FILE:LINE: message" for a malformed line).
 */
int platform_host_startup(const char *data_folder, const char *settings_file);

/* Releases every sound device still open, empties the settings store and
 * unregisters the main window. */
void platform_host_shutdown(void);

#ifdef __cplusplus
}
#endif

#endif
