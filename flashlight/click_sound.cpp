#include "click_sound.h"

#include <string.h>

ClickSound click_sound = {1, nullptr, nullptr, nullptr};

namespace {

const char kHostWindowClass[] = "FS98MAIN";
const char kSettingsKey[] = "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\7.0";
const char kPlayerNameValue[] = "PlayerName";
const char kPathValue[] = "path";
const char kSoundSubfolder[] = "\\Sound\\";

const uint32_t kCooperativeNormal = 1;
const uint32_t kBufferControls = 0xE0; // frequency, pan and volume control
const uint32_t kBufferDescSize = 36;

const uint32_t kWaveForm = PLATFORM_RIFF_FOURCC('W', 'A', 'V', 'E');
const uint32_t kFormatChunk = PLATFORM_RIFF_FOURCC('f', 'm', 't', ' ');
const uint32_t kDataChunk = PLATFORM_RIFF_FOURCC('d', 'a', 't', 'a');

static_assert(sizeof(PlatformWaveFormat) == PLATFORM_WAVE_FORMAT_BYTES,
              "the format record is read straight from the file");

int32_t switch_off(void)
{
    click_sound.enabled = 0;
    return 0;
}

void forget_sound_folder(void)
{
    sound_operations->free_memory(click_sound.sound_folder);
    click_sound.sound_folder = nullptr;
}

// Length of a text in a block of CLICK_SOUND_PATH_BYTES bytes, or
// CLICK_SOUND_PATH_BYTES when the block holds no terminator.
size_t block_text_length(const char *block)
{
    return strnlen(block, CLICK_SOUND_PATH_BYTES);
}

// The reading part of a play, on an open file: the format and the
// samples. Returns the locked sample block (to be freed by the caller) and
// fills format and sample_bytes, or returns NULL on a failure.
void *read_wave(PlatformRiffFile *file, PlatformWaveFormat *format, uint32_t *sample_bytes,
                void **sample_handle)
{
    const SoundOperations *ops = sound_operations;
    PlatformRiffChunk form = {};
    form.form_type = kWaveForm;
    if (ops->descend(file, &form, nullptr, PLATFORM_RIFF_FIND_RIFF) != 0)
        return nullptr;
    PlatformRiffChunk chunk = {};
    chunk.id = kFormatChunk;
    if (ops->descend(file, &chunk, &form, PLATFORM_RIFF_FIND_CHUNK) != 0)
        return nullptr;
    // Always 18 bytes, whatever the chunk's size: a 16-byte chunk leaves the
    // last field to the bytes that follow it in the file.
    if (ops->read(file, format, PLATFORM_WAVE_FORMAT_BYTES) == -1)
        return nullptr;
    if (ops->ascend(file, &chunk, 0) != 0)
        return nullptr;
    chunk.id = kDataChunk;
    if (ops->descend(file, &chunk, &form, PLATFORM_RIFF_FIND_CHUNK) != 0)
        return nullptr;
    *sample_bytes = chunk.size;
    *sample_handle = ops->alloc(PLATFORM_MEMORY_MOVEABLE, *sample_bytes);
    if (*sample_handle == nullptr)
        return nullptr;
    void *samples = ops->lock_memory(*sample_handle);
    // A data size beyond the largest read count becomes a negative count,
    // which the reader answers with -1.
    if (samples == nullptr || ops->read(file, samples, static_cast<int32_t>(*sample_bytes)) == -1) {
        ops->free_memory(*sample_handle);
        *sample_handle = nullptr;
        return nullptr;
    }
    return samples;
}

// The sounding part of a play: a new buffer with the samples, rewound and
// playing.
// Returns 1 or 0; frees the sample block once it is copied.
int32_t play_samples(const PlatformWaveFormat *format, void *sample_handle, const void *samples,
                     uint32_t sample_bytes)
{
    const SoundOperations *ops = sound_operations;
    PlatformSoundBufferDesc desc = {};
    desc.size = kBufferDescSize;
    desc.flags = kBufferControls;
    desc.buffer_bytes = sample_bytes;
    desc.format = format;
    // The previous click's buffer is neither stopped nor released: it plays
    // on to its end.
    if (ops->create_buffer(click_sound.device, &desc, &click_sound.buffer) != 0) {
        ops->free_memory(sample_handle);
        return 0;
    }
    void *region1 = nullptr;
    void *region2 = nullptr;
    uint32_t bytes1 = 0;
    uint32_t bytes2 = 0;
    if (ops->lock_buffer(click_sound.buffer, 0, sample_bytes, &region1, &bytes1, &region2, &bytes2,
                         0) != 0) {
        ops->free_memory(sample_handle);
        return 0;
    }
    memcpy(region1, samples, bytes1 < sample_bytes ? bytes1 : sample_bytes);
    const int unlocked = ops->unlock_buffer(click_sound.buffer, region1, bytes1, region2, bytes2);
    ops->free_memory(sample_handle);
    if (unlocked != 0)
        return 0;
    if (ops->set_position(click_sound.buffer, 0) != 0)
        return 0;
    if (ops->play(click_sound.buffer, 0, 0, 0) != 0)
        return 0;
    return 1;
}

} // namespace

int32_t click_sound_setup(void)
{
    const SoundOperations *ops = sound_operations;
    PlatformWindow *window = ops->find_window(kHostWindowClass, nullptr);
    if (window == nullptr)
        return switch_off();
    click_sound.buffer = nullptr;
    click_sound.device = nullptr;
    if (ops->open_device(nullptr, &click_sound.device, nullptr) != 0)
        return switch_off();
    // From here a failure keeps the device until release.
    if (ops->set_cooperative_level(click_sound.device, window, kCooperativeNormal) != 0)
        return switch_off();
    PlatformSettingsKey *key = nullptr;
    if (ops->open_settings(SETTINGS_ROOT_LOCAL_MACHINE, kSettingsKey, 0, SETTINGS_KEY_READ, &key) != 0)
        return switch_off();
    // Only that the value exists matters, not what it says.
    if (ops->query_setting(key, kPlayerNameValue, nullptr, nullptr) != 0) {
        ops->close_settings(key);
        return switch_off();
    }
    click_sound.sound_folder =
        static_cast<char *>(ops->alloc(PLATFORM_MEMORY_ZEROINIT, CLICK_SOUND_PATH_BYTES));
    if (click_sound.sound_folder == nullptr) {
        ops->close_settings(key);
        return switch_off();
    }
    uint32_t capacity = CLICK_SOUND_PATH_BYTES;
    if (ops->query_setting(key, kPathValue, click_sound.sound_folder, &capacity) != 0) {
        ops->close_settings(key);
        forget_sound_folder();
        return switch_off();
    }
    ops->close_settings(key);
    // The folder, "\Sound\" and a terminator must fit the block.
    const size_t folder_length = block_text_length(click_sound.sound_folder);
    if (folder_length + sizeof kSoundSubfolder > CLICK_SOUND_PATH_BYTES) {
        forget_sound_folder();
        return switch_off();
    }
    memcpy(click_sound.sound_folder + folder_length, kSoundSubfolder, sizeof kSoundSubfolder);
    return 1;
}

int32_t click_sound_play(const char *file_name)
{
    if (click_sound.enabled == 0)
        return 0;
    const SoundOperations *ops = sound_operations;

    // The full path: the sound folder, then the file name, as they are.
    char *path = static_cast<char *>(ops->alloc(PLATFORM_MEMORY_ZEROINIT, CLICK_SOUND_PATH_BYTES));
    if (path == nullptr)
        return switch_off();
    const size_t folder_length =
        click_sound.sound_folder == nullptr ? 0 : block_text_length(click_sound.sound_folder);
    const size_t name_length = strnlen(file_name, CLICK_SOUND_PATH_BYTES);
    if (click_sound.sound_folder == nullptr || folder_length + name_length >= CLICK_SOUND_PATH_BYTES) {
        ops->free_memory(path);
        return switch_off();
    }
    memcpy(path, click_sound.sound_folder, folder_length);
    memcpy(path + folder_length, file_name, name_length + 1);

    PlatformRiffFile *file = ops->open_file(path, PLATFORM_RIFF_ALLOCBUF);
    ops->free_memory(path);
    if (file == nullptr)
        return switch_off();

    // Zero-filled, so that a short read leaves no field undefined.
    PlatformWaveFormat format = {};
    uint32_t sample_bytes = 0;
    void *sample_handle = nullptr;
    const void *samples = read_wave(file, &format, &sample_bytes, &sample_handle);
    ops->close_file(file, 0);
    if (samples == nullptr)
        return switch_off();
    if (play_samples(&format, sample_handle, samples, sample_bytes) == 0)
        return switch_off();
    return 1;
}

void click_sound_release(void)
{
    const SoundOperations *ops = sound_operations;
    if (click_sound.sound_folder != nullptr)
        forget_sound_folder();
    if (click_sound.buffer != nullptr) {
        ops->release_buffer(click_sound.buffer);
        click_sound.buffer = nullptr;
    }
    if (click_sound.device != nullptr) {
        ops->release_device(click_sound.device);
        click_sound.device = nullptr;
    }
}
