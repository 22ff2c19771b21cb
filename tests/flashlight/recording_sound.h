// recording_sound.h - a recording stand-in for the click sound player's
// operations.
//
// Every call is recorded as one line of text ("open_file /x\Sound\a.wav
// 0x10000"). The window, the device, the settings and the sound buffers are
// simulated, with a status to return for each operation; files and memory
// blocks are the platform's real ones (so the reader runs on real files and
// a write past a block's end shows under AddressSanitizer), with failures
// that a test can inject.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sound_operations.h"

namespace soundtest {

struct FakeBuffer {
    PlatformSoundBufferDesc desc{};
    PlatformWaveFormat format{};
    std::vector<uint8_t> bytes;
    bool locked = false;
    bool played = false;
    bool released = false;
};

struct RecordingSound {
    std::vector<std::string> calls;

    // Simulated parts, and the statuses they give.
    bool window_exists = true;
    int open_device_status = 0;
    int cooperative_status = 0;
    int open_settings_status = 0;
    std::map<std::string, std::string> settings; // value name -> text
    int create_status = 0;
    int lock_buffer_status = 0;
    int unlock_status = 0;
    int set_position_status = 0;
    int play_status = 0;

    // Failures injected into the real parts: the n-th call (from 1) of the
    // operation fails; 0 for none.
    int failing_read = 0;
    int failing_ascend = 0;
    int failing_alloc = 0;

    // What the simulation holds.
    std::deque<int> devices;           // 1 while open, 0 once released
    std::deque<FakeBuffer> buffers;    // in creation order
    int keys_open = 0;
    int files_open = 0;
    std::map<void *, size_t> blocks;   // live memory blocks and their sizes

    int reads = 0;
    int ascends = 0;
    int allocs = 0;

    int open_devices() const;
};

// The one recording table (the operations are plain functions), reset to a
// fresh state with a window, a device, "PlayerName" and "path" = folder.
RecordingSound &recording();
void reset_recording(const std::string &path_setting);
extern const SoundOperations recording_sound_operations;

// The calls recorded since the last take, which empties the record.
std::vector<std::string> take_calls();

} // namespace soundtest
