/*
 * Implements the sound operations as plain functions that log a line of text and then answer from
 * one shared record. The window, device, settings and sound buffers exist only in that record,
 * while file and memory calls go on to the platform unless a counter marks the call as failing.
 * Handles for the simulated objects are addresses of objects held here, cast to the platform's
 * pointer types and cast back when the caller returns them. A test calls reset_recording, sets
 * statuses through recording(), runs code against recording_sound_operations, then checks the
 * state left behind and the log from take_calls().
 */
#include "recording_sound.h"

#include <cstdio>
#include <cstring>

namespace soundtest {

namespace {

// The operations get no context argument, so they all share this object. Nothing locks it, so it
// serves one thread at a time.
RecordingSound the_recording;
// Only the addresses of the_window and the_key matter. They act as handles, and comparing against
// them shows whether the caller passed back what it was given.
int the_window = 0;
int the_key = 0;

std::string hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// Takes the lowest byte first, the order in which the code lies in a file: 0x46464952 becomes
// "RIFF".
std::string fourcc(uint32_t v)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
        text.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return text;
}

void record(const std::string &call)
{
    the_recording.calls.push_back(call);
}

FakeBuffer *fake(PlatformSoundBuffer *buffer)
{
    return reinterpret_cast<FakeBuffer *>(buffer);
}

PlatformWindow *find_window(const char *class_name, const char *title)
{
    record(std::string("find_window ") + class_name + (title == nullptr ? " (any title)" : " title"));
    return the_recording.window_exists ? reinterpret_cast<PlatformWindow *>(&the_window) : nullptr;
}

int open_device(const void *device_id, PlatformSoundDevice **device, void *outer)
{
    record(std::string("open_device") + (device_id == nullptr ? " default" : " other") +
           (outer == nullptr ? "" : " aggregated"));
    if (the_recording.open_device_status != 0) {
        *device = nullptr;
        return the_recording.open_device_status;
    }
    // A deque's push_back leaves its existing elements in place, so an element's address can serve
    // as the device handle while more devices are opened.
    the_recording.devices.push_back(1);
    *device = reinterpret_cast<PlatformSoundDevice *>(&the_recording.devices.back());
    return 0;
}

int set_cooperative_level(PlatformSoundDevice *device, PlatformWindow *window, uint32_t level)
{
    record("set_cooperative_level " + std::to_string(level) +
           (window == reinterpret_cast<PlatformWindow *>(&the_window) ? " host window" : " other window") +
           (device == nullptr ? " no device" : ""));
    return the_recording.cooperative_status;
}

int open_settings(uint32_t root, const char *key_path, uint32_t options, uint32_t access,
                  PlatformSettingsKey **key)
{
    record("open_settings " + hex(root) + " " + key_path + " " + std::to_string(options) + " " + hex(access));
    if (the_recording.open_settings_status != 0) {
        *key = nullptr;
        return the_recording.open_settings_status;
    }
    // Every successful open hands out the same address, so this count, not the handle, shows
    // whether opens and closes balance.
    ++the_recording.keys_open;
    *key = reinterpret_cast<PlatformSettingsKey *>(&the_key);
    return 0;
}

int query_setting(PlatformSettingsKey *key, const char *value_name, void *data, uint32_t *data_bytes)
{
    // The log line is made before the size is overwritten below, so it shows the capacity the
    // caller offered. With null data, data_bytes is not read.
    record(std::string("query_setting ") + value_name +
           (data == nullptr ? " test" : " capacity " + std::to_string(*data_bytes)) +
           (key == reinterpret_cast<PlatformSettingsKey *>(&the_key) ? "" : " bad key"));
    const auto found = the_recording.settings.find(value_name);
    if (found == the_recording.settings.end())
        return PLATFORM_SETTINGS_NOT_FOUND;
    const std::string &text = found->second;
    // Without a buffer the call only tells that the value exists, and leaves the size untouched.
    if (data == nullptr)
        return PLATFORM_SETTINGS_OK;
    // Sizes include the terminating null. "Pilot" needs 6 bytes, so a capacity of 5 gives
    // MORE_DATA with 6 written back and nothing copied.
    if (text.size() + 1 > *data_bytes) {
        *data_bytes = static_cast<uint32_t>(text.size() + 1);
        return PLATFORM_SETTINGS_MORE_DATA;
    }
    std::memcpy(data, text.c_str(), text.size() + 1);
    *data_bytes = static_cast<uint32_t>(text.size() + 1);
    return PLATFORM_SETTINGS_OK;
}

void close_settings(PlatformSettingsKey *key)
{
    record("close_settings");
    if (key == reinterpret_cast<PlatformSettingsKey *>(&the_key))
        --the_recording.keys_open;
}

PlatformRiffFile *open_file(const char *path, uint32_t flags)
{
    record(std::string("open_file ") + path + " " + hex(flags));
    PlatformRiffFile *file = platform_riff_open(path, flags);
    // Failed opens are not counted, so the count can return to 0 without a close for them.
    if (file != nullptr)
        ++the_recording.files_open;
    return file;
}

int descend(PlatformRiffFile *file, PlatformRiffChunk *chunk, const PlatformRiffChunk *parent,
            uint32_t flags)
{
    // A search for a RIFF form names its target in form_type, other searches in id. Logging comes
    // before the platform call, so the line shows what the caller asked for, not what was found.
    if (flags == PLATFORM_RIFF_FIND_RIFF)
        record("descend RIFF " + fourcc(chunk->form_type) + (parent == nullptr ? "" : " in parent"));
    else
        record("descend " + hex(flags) + " " + fourcc(chunk->id) + (parent == nullptr ? "" : " in form"));
    return platform_riff_descend(file, chunk, parent, flags);
}

int32_t read(PlatformRiffFile *file, void *data, int32_t bytes)
{
    record("read " + std::to_string(bytes));
    // Counting before comparing makes the first read number 1, so a failing_read of 0 matches
    // none. An injected failure never reaches the platform, which leaves the file position where
    // it was.
    if (++the_recording.reads == the_recording.failing_read)
        return -1;
    return platform_riff_read(file, data, bytes);
}

int ascend(PlatformRiffFile *file, PlatformRiffChunk *chunk, uint32_t flags)
{
    record("ascend " + fourcc(chunk->id) + " " + hex(flags));
    // Numbered in the same way as reads; on the injected failure the file does not move.
    if (++the_recording.ascends == the_recording.failing_ascend)
        return PLATFORM_RIFF_CANNOT_SEEK;
    return platform_riff_ascend(file, chunk, flags);
}

void close_file(PlatformRiffFile *file, uint32_t flags)
{
    record("close_file " + hex(flags));
    // The count drops only when the platform reports a successful close.
    if (platform_riff_close(file, flags) == 0)
        --the_recording.files_open;
}

void *alloc(uint32_t flags, size_t bytes)
{
    record("alloc " + hex(flags) + " " + std::to_string(bytes));
    if (++the_recording.allocs == the_recording.failing_alloc)
        return nullptr;
    void *block = platform_memory_alloc(flags, bytes);
    // The size is kept under the block's address so that free_memory can log it and
    // reset_recording can find blocks still held.
    the_recording.blocks[block] = bytes;
    return block;
}

void *lock_memory(void *block)
{
    record("lock_memory");
    return platform_memory_lock(block);
}

void free_memory(void *block)
{
    // The lookup has to come before the erase, since the log line needs the size stored there.
    const auto found = the_recording.blocks.find(block);
    record(found == the_recording.blocks.end() ? "free unknown block"
                                               : "free " + std::to_string(found->second));
    if (found != the_recording.blocks.end())
        the_recording.blocks.erase(found);
    platform_memory_free(block);
}

int create_buffer(PlatformSoundDevice *device, const PlatformSoundBufferDesc *desc,
                  PlatformSoundBuffer **buffer)
{
    record("create_buffer size " + std::to_string(desc->size) + " flags " + hex(desc->flags) + " bytes " +
           std::to_string(desc->buffer_bytes) + (device == nullptr ? " no device" : ""));
    *buffer = nullptr;
    // By now *buffer is null, so a failed create leaves the caller no stale pointer.
    if (the_recording.create_status != 0)
        return the_recording.create_status;
    FakeBuffer made;
    made.desc = *desc;
    made.desc.format = nullptr; // the caller's record is gone after the call
    made.format = *desc->format;
    // Filling with 0xEE rather than zeros makes bytes that were never written differ from written
    // silence.
    made.bytes.assign(desc->buffer_bytes, 0xEE);
    // As with devices, later push_backs do not move this element, so the handle stays good until
    // the recording is reset.
    the_recording.buffers.push_back(made);
    *buffer = reinterpret_cast<PlatformSoundBuffer *>(&the_recording.buffers.back());
    return 0;
}

int lock_buffer(PlatformSoundBuffer *buffer, uint32_t offset, uint32_t bytes, void **region1,
                uint32_t *bytes1, void **region2, uint32_t *bytes2, uint32_t flags)
{
    record("lock_buffer " + std::to_string(offset) + " " + std::to_string(bytes) + " " + hex(flags));
    if (the_recording.lock_buffer_status != 0)
        return the_recording.lock_buffer_status;
    FakeBuffer *b = fake(buffer);
    // The whole buffer is handed out as one region; offset and bytes only go into the log. The
    // second region is always empty, so a caller's wrap-around path is not exercised here.
    b->locked = true;
    *region1 = b->bytes.data();
    *bytes1 = static_cast<uint32_t>(b->bytes.size());
    *region2 = nullptr;
    *bytes2 = 0;
    return 0;
}

int unlock_buffer(PlatformSoundBuffer *buffer, void *region1, uint32_t bytes1, void *region2,
                  uint32_t bytes2)
{
    FakeBuffer *b = fake(buffer);
    // True only when the caller gives back exactly the regions that lock_buffer handed out.
    // Anything else shows in the log as " other regions" instead of failing the call.
    const bool same = region1 == b->bytes.data() && bytes1 == b->bytes.size() && region2 == nullptr && bytes2 == 0;
    record(std::string("unlock_buffer") + (same ? "" : " other regions"));
    // The lock mark is cleared even when unlock_status reports a failure.
    b->locked = false;
    return the_recording.unlock_status;
}

int set_position(PlatformSoundBuffer *buffer, uint32_t position)
{
    (void)buffer;
    record("set_position " + std::to_string(position));
    return the_recording.set_position_status;
}

int play(PlatformSoundBuffer *buffer, uint32_t reserved, uint32_t priority, uint32_t flags)
{
    record("play " + std::to_string(reserved) + " " + std::to_string(priority) + " " + hex(flags));
    // The buffer counts as played only if the simulated call succeeds.
    if (the_recording.play_status == 0)
        fake(buffer)->played = true;
    return the_recording.play_status;
}

void release_buffer(PlatformSoundBuffer *buffer)
{
    FakeBuffer *b = fake(buffer);
    size_t number = 0;
    // Finds the buffer's place in creation order by its address, counted from 1, so releasing the
    // second buffer made logs "release_buffer 2". The element stays in the deque, where a test can
    // still look at its bytes and flags.
    for (size_t i = 0; i < the_recording.buffers.size(); ++i)
        if (&the_recording.buffers[i] == b)
            number = i + 1;
    record("release_buffer " + std::to_string(number));
    b->released = true;
}

void release_device(PlatformSoundDevice *device)
{
    // Zeroing the device's slot takes it out of the sum in open_devices; a second release would
    // not lower the sum again.
    record("release_device");
    *reinterpret_cast<int *>(device) = 0;
}

} // namespace

// Sums the 1 and 0 marks: three devices opened and the middle one released give 1 + 0 + 1 = 2.
int RecordingSound::open_devices() const
{
    int open = 0;
    for (int d : devices)
        open += d;
    return open;
}

RecordingSound &recording()
{
    return the_recording;
}

void reset_recording(const std::string &path_setting)
{
    // These blocks are real memory, and the assignment below drops the only list of them, so they
    // are freed first. That assignment also ends the life of all earlier device and buffer
    // handles.
    for (auto &[block, size] : the_recording.blocks)
        platform_memory_free(block);
    the_recording = RecordingSound{};
    the_recording.settings["PlayerName"] = "Pilot";
    the_recording.settings["path"] = path_setting;
}

std::vector<std::string> take_calls()
{
    std::vector<std::string> calls;
    // Swapping with an empty vector clears the log but leaves the counters, so failing_read and
    // its like keep counting across takes.
    calls.swap(the_recording.calls);
    return calls;
}

// The entries are matched by position, so their order must follow the members of SoundOperations.
const SoundOperations recording_sound_operations = {
    find_window,  open_device,  set_cooperative_level, open_settings, query_setting, close_settings,
    open_file,    descend,      read,                  ascend,        close_file,    alloc,
    lock_memory,  free_memory,  create_buffer,         lock_buffer,   unlock_buffer, set_position,
    play,         release_buffer, release_device,
};

} // namespace soundtest
