#include "platform_sound.h"

#include <al.h>
#include <alc.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

struct PlatformSoundBuffer {
    PlatformSoundDevice *device = nullptr;
    ALuint al_buffer = 0;
    ALuint al_source = 0;
    ALenum al_format = 0;
    PlatformWaveFormat format{};
    std::vector<uint8_t> bytes;
    bool locked = false;
    void *locked_region1 = nullptr;
    uint32_t locked_bytes1 = 0;
    void *locked_region2 = nullptr;
    uint32_t locked_bytes2 = 0;
    bool handed_over = false; // the device frees it once it has played out
};

struct PlatformSoundDevice {
    std::vector<std::unique_ptr<PlatformSoundBuffer>> buffers;
};

namespace {

// Every device plays through one OpenAL device and context, opened with the
// first device and closed with the last: the host's sounds and the modules'
// mix into one output. Two OpenAL devices would be two outputs fighting over
// one sound card or, under the wave writer, over one file (each overwriting
// the other's samples with its own silence).
struct SharedOutput {
    ALCdevice *device = nullptr;
    ALCcontext *context = nullptr;
    int users = 0;
};

SharedOutput &shared_output()
{
    static SharedOutput output;
    return output;
}

// Returns false, and opens nothing, when there is no sound device.
bool acquire_output()
{
    SharedOutput &output = shared_output();
    if (output.users == 0) {
        ALCdevice *device = alcOpenDevice(nullptr);
        if (device == nullptr)
            return false;
        ALCcontext *context = alcCreateContext(device, nullptr);
        if (context == nullptr) {
            alcCloseDevice(device);
            return false;
        }
        output.device = device;
        output.context = context;
    }
    ++output.users;
    return true;
}

void release_output()
{
    SharedOutput &output = shared_output();
    if (--output.users > 0)
        return;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(output.context);
    alcCloseDevice(output.device);
    output = {};
}

std::vector<PlatformSoundDevice *> &open_devices()
{
    static std::vector<PlatformSoundDevice *> devices;
    return devices;
}

// The ALSA library prints its own complaints to standard error when there
// is no sound card; a missing device must pass silently.
extern "C" void ignore_alsa_message(const char *, int, const char *, int, const char *, ...) {}

// Silences OpenAL Soft's log (read from ALSOFT_LOGLEVEL when OpenAL first
// initialises) and the ALSA library's error printer, unless the user asked
// for OpenAL's log by setting ALSOFT_LOGLEVEL. Runs before the first OpenAL
// call of the process.
void quiet_sound_system()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (std::getenv("ALSOFT_LOGLEVEL") != nullptr)
        return;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // Stays loaded: OpenAL opens the same library for its ALSA output.
    void *alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr)
        return;
    using Handler = void (*)(const char *, int, const char *, int, const char *, ...);
    using SetHandler = int (*)(Handler);
    auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler != nullptr)
        set_handler(ignore_alsa_message);
}

void make_current(const PlatformSoundDevice *)
{
    alcMakeContextCurrent(shared_output().context);
}

bool is_playing(const PlatformSoundBuffer &buffer)
{
    ALint state = AL_STOPPED;
    alGetSourcei(buffer.al_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// The device's context must be current.
void destroy_openal_objects(PlatformSoundBuffer &buffer)
{
    alSourceStop(buffer.al_source);
    alSourcei(buffer.al_source, AL_BUFFER, 0);
    alDeleteSources(1, &buffer.al_source);
    alDeleteBuffers(1, &buffer.al_buffer);
}

// Frees the handed-over buffers that have played out. Context current.
void sweep(PlatformSoundDevice &device)
{
    auto &buffers = device.buffers;
    for (auto it = buffers.begin(); it != buffers.end();) {
        if ((*it)->handed_over && !is_playing(**it)) {
            destroy_openal_objects(**it);
            it = buffers.erase(it);
        } else {
            ++it;
        }
    }
}

// Hands the buffer's bytes (whole frames) to OpenAL. Context current.
bool upload(PlatformSoundBuffer &buffer)
{
    alGetError();
    alSourceStop(buffer.al_source);
    alSourcei(buffer.al_source, AL_BUFFER, 0);
    const size_t frame = buffer.format.block_align;
    const size_t usable = buffer.bytes.size() / frame * frame;
    alBufferData(buffer.al_buffer, buffer.al_format, buffer.bytes.data(), static_cast<ALsizei>(usable),
                 static_cast<ALsizei>(buffer.format.samples_per_second));
    alSourcei(buffer.al_source, AL_BUFFER, static_cast<ALint>(buffer.al_buffer));
    return alGetError() == AL_NO_ERROR;
}

// The OpenAL format for a wave format, or 0 when the device refuses it.
ALenum openal_format(const PlatformWaveFormat &format)
{
    if (format.format_tag != PLATFORM_WAVE_FORMAT_PCM)
        return 0;
    if (format.samples_per_second < 100 || format.samples_per_second > 200000)
        return 0;
    if (format.block_align != format.channels * format.bits_per_sample / 8)
        return 0;
    if (format.channels == 1 && format.bits_per_sample == 8)
        return AL_FORMAT_MONO8;
    if (format.channels == 1 && format.bits_per_sample == 16)
        return AL_FORMAT_MONO16;
    if (format.channels == 2 && format.bits_per_sample == 8)
        return AL_FORMAT_STEREO8;
    if (format.channels == 2 && format.bits_per_sample == 16)
        return AL_FORMAT_STEREO16;
    return 0;
}

int create_buffer(PlatformSoundDevice &device, const PlatformSoundBufferDesc &desc,
                  PlatformSoundBuffer **result)
{
    if (desc.size != PLATFORM_SOUND_BUFFER_DESC_SIZE || desc.format == nullptr ||
        desc.buffer_bytes < PLATFORM_SOUND_BUFFER_MIN || desc.buffer_bytes > PLATFORM_SOUND_BUFFER_MAX)
        return PLATFORM_SOUND_INVALID_PARAM;
    const ALenum al_format = openal_format(*desc.format);
    if (al_format == 0)
        return PLATFORM_SOUND_BAD_FORMAT;

    auto buffer = std::make_unique<PlatformSoundBuffer>();
    buffer->device = &device;
    buffer->format = *desc.format;
    buffer->al_format = al_format;
    // Silence: 8-bit samples are unsigned, centred on 128.
    buffer->bytes.assign(desc.buffer_bytes, desc.format->bits_per_sample == 8 ? 0x80 : 0x00);

    alGetError();
    alGenBuffers(1, &buffer->al_buffer);
    if (alGetError() != AL_NO_ERROR)
        return PLATFORM_SOUND_OUT_OF_MEMORY;
    alGenSources(1, &buffer->al_source);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer->al_buffer);
        return PLATFORM_SOUND_OUT_OF_MEMORY;
    }
    // Heard as it is: at the listener, not moved about in space.
    alSourcei(buffer->al_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(buffer->al_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    if (!upload(*buffer)) {
        destroy_openal_objects(*buffer);
        return PLATFORM_SOUND_DEVICE_ERROR;
    }
    device.buffers.push_back(std::move(buffer));
    *result = device.buffers.back().get();
    return PLATFORM_SOUND_OK;
}

void close_device(PlatformSoundDevice *device)
{
    make_current(device);
    for (auto &buffer : device->buffers)
        buffer->handed_over = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PLATFORM_SOUND_DRAIN_MS);
    for (;;) {
        const bool playing = std::any_of(device->buffers.begin(), device->buffers.end(),
                                         [](const auto &buffer) { return is_playing(*buffer); });
        if (!playing || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (auto &buffer : device->buffers)
        destroy_openal_objects(*buffer);
    device->buffers.clear();
    delete device;
    release_output();
}

} // namespace

extern "C" int platform_sound_device_open(PlatformSoundDevice **device)
{
    if (device == nullptr)
        return PLATFORM_SOUND_INVALID_PARAM;
    *device = nullptr;
    quiet_sound_system();
    PlatformSoundDevice *opened = new (std::nothrow) PlatformSoundDevice;
    if (opened == nullptr)
        return PLATFORM_SOUND_OUT_OF_MEMORY;
    if (!acquire_output()) {
        delete opened;
        return PLATFORM_SOUND_NO_DRIVER;
    }
    try {
        open_devices().push_back(opened);
    } catch (const std::bad_alloc &) {
        delete opened;
        release_output();
        return PLATFORM_SOUND_OUT_OF_MEMORY;
    }
    *device = opened;
    return PLATFORM_SOUND_OK;
}

extern "C" int platform_sound_device_set_cooperative_level(PlatformSoundDevice *device,
                                                           PlatformWindow *window, uint32_t level)
{
    if (device == nullptr || window == nullptr || level < PLATFORM_SOUND_LEVEL_NORMAL ||
        level > PLATFORM_SOUND_LEVEL_WRITE_PRIMARY)
        return PLATFORM_SOUND_INVALID_PARAM;
    // OpenAL mixes every context's sources; the device is always shared.
    return PLATFORM_SOUND_OK;
}

extern "C" int platform_sound_device_make_current(PlatformSoundDevice *device)
{
    const auto &devices = open_devices();
    if (device == nullptr || std::find(devices.begin(), devices.end(), device) == devices.end())
        return PLATFORM_SOUND_INVALID_PARAM;
    make_current(device);
    return PLATFORM_SOUND_OK;
}

extern "C" int platform_sound_buffer_create(PlatformSoundDevice *device,
                                            const PlatformSoundBufferDesc *desc,
                                            PlatformSoundBuffer **buffer)
{
    if (buffer == nullptr)
        return PLATFORM_SOUND_INVALID_PARAM;
    *buffer = nullptr;
    if (device == nullptr || desc == nullptr)
        return PLATFORM_SOUND_INVALID_PARAM;
    make_current(device);
    for (auto &earlier : device->buffers)
        earlier->handed_over = true;
    sweep(*device);
    try {
        return create_buffer(*device, *desc, buffer);
    } catch (const std::bad_alloc &) {
        return PLATFORM_SOUND_OUT_OF_MEMORY;
    }
}

extern "C" int platform_sound_buffer_lock(PlatformSoundBuffer *buffer, uint32_t offset,
                                          uint32_t bytes, void **region1, uint32_t *bytes1,
                                          void **region2, uint32_t *bytes2, uint32_t flags)
{
    (void)flags;
    if (buffer == nullptr || region1 == nullptr || bytes1 == nullptr)
        return PLATFORM_SOUND_INVALID_PARAM;
    if (buffer->locked)
        return PLATFORM_SOUND_INVALID_CALL;
    const size_t size = buffer->bytes.size();
    if (offset >= size || bytes == 0 || bytes > size)
        return PLATFORM_SOUND_INVALID_PARAM;
    const uint32_t first = static_cast<uint32_t>(std::min<size_t>(bytes, size - offset));
    const uint32_t second = bytes - first;
    if (second > 0 && (region2 == nullptr || bytes2 == nullptr))
        return PLATFORM_SOUND_INVALID_PARAM;
    *region1 = buffer->bytes.data() + offset;
    *bytes1 = first;
    if (region2 != nullptr)
        *region2 = second > 0 ? buffer->bytes.data() : nullptr;
    if (bytes2 != nullptr)
        *bytes2 = second;
    buffer->locked = true;
    buffer->locked_region1 = *region1;
    buffer->locked_bytes1 = first;
    buffer->locked_region2 = second > 0 ? buffer->bytes.data() : nullptr;
    buffer->locked_bytes2 = second;
    return PLATFORM_SOUND_OK;
}

extern "C" int platform_sound_buffer_unlock(PlatformSoundBuffer *buffer, void *region1,
                                            uint32_t bytes1, void *region2, uint32_t bytes2)
{
    if (buffer == nullptr)
        return PLATFORM_SOUND_INVALID_PARAM;
    if (!buffer->locked)
        return PLATFORM_SOUND_INVALID_CALL;
    if (region1 != buffer->locked_region1 || bytes1 > buffer->locked_bytes1 ||
        (bytes2 > 0 && region2 != buffer->locked_region2) || bytes2 > buffer->locked_bytes2)
        return PLATFORM_SOUND_INVALID_PARAM;
    buffer->locked = false;
    make_current(buffer->device);
    return upload(*buffer) ? PLATFORM_SOUND_OK : PLATFORM_SOUND_DEVICE_ERROR;
}

extern "C" int platform_sound_buffer_set_position(PlatformSoundBuffer *buffer, uint32_t position)
{
    if (buffer == nullptr || position >= buffer->bytes.size())
        return PLATFORM_SOUND_INVALID_PARAM;
    make_current(buffer->device);
    alGetError();
    const uint32_t frame_start = position - position % buffer->format.block_align;
    alSourcei(buffer->al_source, AL_BYTE_OFFSET, static_cast<ALint>(frame_start));
    return alGetError() == AL_NO_ERROR ? PLATFORM_SOUND_OK : PLATFORM_SOUND_DEVICE_ERROR;
}

extern "C" int platform_sound_buffer_play(PlatformSoundBuffer *buffer, uint32_t reserved,
                                          uint32_t priority, uint32_t flags)
{
    if (buffer == nullptr || reserved != 0 || priority != 0)
        return PLATFORM_SOUND_INVALID_PARAM;
    make_current(buffer->device);
    alGetError();
    alSourcei(buffer->al_source, AL_LOOPING,
              (flags & PLATFORM_SOUND_PLAY_LOOPING) != 0 ? AL_TRUE : AL_FALSE);
    // Like a sound buffer already playing, it goes on where it is.
    if (!is_playing(*buffer))
        alSourcePlay(buffer->al_source);
    return alGetError() == AL_NO_ERROR ? PLATFORM_SOUND_OK : PLATFORM_SOUND_DEVICE_ERROR;
}

extern "C" void platform_sound_buffer_release(PlatformSoundBuffer *buffer)
{
    if (buffer == nullptr)
        return;
    buffer->handed_over = true;
    make_current(buffer->device);
    sweep(*buffer->device);
}

extern "C" void platform_sound_device_release(PlatformSoundDevice *device)
{
    if (device == nullptr)
        return;
    auto &devices = open_devices();
    const auto it = std::find(devices.begin(), devices.end(), device);
    if (it == devices.end())
        return;
    devices.erase(it);
    close_device(device);
}

extern "C" void platform_sound_release_all(void)
{
    auto &devices = open_devices();
    while (!devices.empty()) {
        PlatformSoundDevice *device = devices.back();
        devices.pop_back();
        close_device(device);
    }
}
