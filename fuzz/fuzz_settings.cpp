// Fuzz target: the settings file, then the reads the flashlight makes of
// it (key open, a value tested, a value read into a block of its size).
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform_host.h"
#include "platform_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (platform_settings_load_text("fuzz.settings", reinterpret_cast<const char *>(data), size) != 0)
        return 0;
    PlatformSettingsKey *key = nullptr;
    if (platform_settings_open(PLATFORM_HOST_SETTINGS_KEY, &key) != PLATFORM_SETTINGS_OK)
        return 0;
    char block[260];
    for (const char *name : {"PlayerName", "path", "PATH", ""}) {
        uint32_t bytes = 0;
        platform_settings_query(key, name, nullptr, &bytes);
        bytes = sizeof block;
        platform_settings_query(key, name, block, &bytes);
    }
    platform_settings_close(key);
    platform_settings_clear();
    return 0;
}
