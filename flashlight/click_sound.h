/*
 * click_sound.h - the flashlight's click sound player.
 *
 * When the gauge is installed the player finds the host's sound folder (the
 * "path" setting of the host followed by "\Sound\") and opens the sound
 * device; each click reads a WAV file from that folder and plays it once in
 * a new sound buffer, over any click still sounding; when the gauge is
 * killed it lets go of everything it holds.
 *
 * Failures are silent: any of them switches the player off for the rest of
 * the module's life, and the gauge goes on without sound.
 *
 * Reads: the host's main window, the host's settings, the WAV file.
 * Produces: sound. Calls: only the operations in `sound_operations`.
 * Panel thread only, one call at a time.
 */
#ifndef CLICK_SOUND_H
#define CLICK_SOUND_H

#include <stdint.h>

#include "sound_operations.h"

/* Size of the folder and path blocks, terminator included. */
#define CLICK_SOUND_PATH_BYTES 260

/* The player's one record. */
typedef struct ClickSound {
    int32_t enabled;             /* 1 at load; 0 after any failure, for good   */
    char *sound_folder;          /* CLICK_SOUND_PATH_BYTES block: "path" then
                                    "\Sound\"; NULL until set-up succeeds     */
    PlatformSoundDevice *device; /* NULL until set-up opens it                  */
    PlatformSoundBuffer *buffer; /* the newest click's buffer; NULL until one   */
} ClickSound;

extern ClickSound click_sound;

/* On gauge service 2: finds the sound folder and opens the device.
 * Returns 1, or 0 after switching the player off. */
int32_t click_sound_setup(void);

/* On a click: plays `file_name` from the sound folder. Returns 1, or 0 when
 * the player is off or after switching it off. */
int32_t click_sound_play(const char *file_name);

/* On gauge service 12: frees the folder, releases the newest buffer and the
 * device, each only if held. Leaves `enabled` as it is. */
void click_sound_release(void);

#endif
