/*
 * sound_operations.h - the operations the click sound player works with.
 *
 * Each entry stands for one call of the sound device, the settings store,
 * the window lookup, the RIFF file reader and the memory blocks, with the
 * arguments and statuses of that call (a status of 0 is success). The
 * player reaches them only through `sound_operations`, which points at
 * `platform_sound_operations` (the platform library) unless a test puts
 * its own table there.
 */
#ifndef SOUND_OPERATIONS_H
#define SOUND_OPERATIONS_H

#include <stddef.h>
#include <stdint.h>

#include "platform_memory.h"
#include "platform_riff.h"
#include "platform_settings.h"
#include "platform_sound.h"
#include "platform_window.h"

/* The settings root that holds the host's machine-wide settings. */
#define SETTINGS_ROOT_LOCAL_MACHINE 0x80000002u
/* Access asked for when opening a settings key: reading. */
#define SETTINGS_KEY_READ 0x20019u

typedef struct SoundOperations {
    /* The window of a class (title NULL: any title), or NULL. */
    PlatformWindow *(*find_window)(const char *class_name, const char *title);

    /* The sound device: open (device_id NULL: the default device; outer
     * NULL: no aggregation), share with a window at a level. */
    int (*open_device)(const void *device_id, PlatformSoundDevice **device, void *outer);
    int (*set_cooperative_level)(PlatformSoundDevice *device, PlatformWindow *window,
                                 uint32_t level);

    /* Settings: open a key under a root with options and access; test a
     * value (data and data_bytes NULL) or read it into a block whose
     * capacity *data_bytes holds; close. */
    int (*open_settings)(uint32_t root, const char *key_path, uint32_t options, uint32_t access,
                         PlatformSettingsKey **key);
    int (*query_setting)(PlatformSettingsKey *key, const char *value_name, void *data,
                         uint32_t *data_bytes);
    void (*close_settings)(PlatformSettingsKey *key);

    /* RIFF files, with the meanings of platform_riff.h. */
    PlatformRiffFile *(*open_file)(const char *path, uint32_t flags);
    int (*descend)(PlatformRiffFile *file, PlatformRiffChunk *chunk,
                   const PlatformRiffChunk *parent, uint32_t flags);
    int32_t (*read)(PlatformRiffFile *file, void *data, int32_t bytes);
    int (*ascend)(PlatformRiffFile *file, PlatformRiffChunk *chunk, uint32_t flags);
    void (*close_file)(PlatformRiffFile *file, uint32_t flags);

    /* Memory blocks, with the meanings of platform_memory.h. */
    void *(*alloc)(uint32_t flags, size_t bytes);
    void *(*lock_memory)(void *block);
    void (*free_memory)(void *block);

    /* Sound buffers, with the meanings of platform_sound.h. */
    int (*create_buffer)(PlatformSoundDevice *device, const PlatformSoundBufferDesc *desc,
                         PlatformSoundBuffer **buffer);
    int (*lock_buffer)(PlatformSoundBuffer *buffer, uint32_t offset, uint32_t bytes,
                       void **region1, uint32_t *bytes1, void **region2, uint32_t *bytes2,
                       uint32_t flags);
    int (*unlock_buffer)(PlatformSoundBuffer *buffer, void *region1, uint32_t bytes1,
                         void *region2, uint32_t bytes2);
    int (*set_position)(PlatformSoundBuffer *buffer, uint32_t position);
    int (*play)(PlatformSoundBuffer *buffer, uint32_t reserved, uint32_t priority, uint32_t flags);
    void (*release_buffer)(PlatformSoundBuffer *buffer);
    void (*release_device)(PlatformSoundDevice *device);
} SoundOperations;

/* The operations of the platform library. */
extern const SoundOperations platform_sound_operations;

/* The table the player uses. */
extern const SoundOperations *sound_operations;

#endif
