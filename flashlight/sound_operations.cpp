// The player's operations mapped onto the platform library.
#include "sound_operations.h"

namespace {

PlatformWindow *find_window(const char *class_name, const char *title)
{
    // The platform's windows have no titles: only "any title" finds one.
    if (title != nullptr)
        return nullptr;
    return platform_window_find(class_name);
}

int open_device(const void *device_id, PlatformSoundDevice **device, void *outer)
{
    // Only the default device, without aggregation, is there to open.
    if (device_id != nullptr || outer != nullptr) {
        if (device != nullptr)
            *device = nullptr;
        return PLATFORM_SOUND_INVALID_PARAM;
    }
    return platform_sound_device_open(device);
}

int open_settings(uint32_t root, const char *key_path, uint32_t options, uint32_t access,
                  PlatformSettingsKey **key)
{
    // One store, the machine's, opened for reading whatever access is asked.
    (void)options;
    (void)access;
    if (root != SETTINGS_ROOT_LOCAL_MACHINE) {
        if (key != nullptr)
            *key = nullptr;
        return PLATFORM_SETTINGS_NOT_FOUND;
    }
    return platform_settings_open(key_path, key);
}

void close_file(PlatformRiffFile *file, uint32_t flags)
{
    platform_riff_close(file, flags);
}

int ascend(PlatformRiffFile *file, PlatformRiffChunk *chunk, uint32_t flags)
{
    return platform_riff_ascend(file, chunk, flags);
}

void *alloc(uint32_t flags, size_t bytes)
{
    return platform_memory_alloc(flags, bytes);
}

} // namespace

const SoundOperations platform_sound_operations = {
    find_window,
    open_device,
    platform_sound_device_set_cooperative_level,
    open_settings,
    platform_settings_query,
    platform_settings_close,
    platform_riff_open,
    platform_riff_descend,
    platform_riff_read,
    ascend,
    close_file,
    alloc,
    platform_memory_lock,
    platform_memory_free,
    platform_sound_buffer_create,
    platform_sound_buffer_lock,
    platform_sound_buffer_unlock,
    platform_sound_buffer_set_position,
    platform_sound_buffer_play,
    platform_sound_buffer_release,
    platform_sound_device_release,
};

const SoundOperations *sound_operations = &platform_sound_operations;
