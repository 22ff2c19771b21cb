/*
 * platform_sound.h - the sound device and its one-shot sound buffers.
 *
 * Modelled on a DirectSound device, played through OpenAL Soft: every
 * device plays through one shared OpenAL device and context (opened with
 * the first device, closed with the last), so that everything the host and
 * the modules play mixes into one output; a buffer is an OpenAL buffer with
 * a source to play it. The caller fills a buffer through lock and unlock
 * (the bytes are kept in the buffer and handed to the device at unlock),
 * rewinds it and plays it once; buffers that play at the same time mix.
 *
 * Buffers belong to the device, which keeps one of them for its caller,
 * the newest:
 * - creating a buffer hands every earlier buffer of the device over to the
 *   device, whether the creation succeeds or not; releasing a buffer hands
 *   it over too. A handed-over buffer plays on to its end and is freed by
 *   the device after that (when the device next creates a buffer, or when
 *   it is released). Its handle is no longer the caller's to use.
 * - releasing the device lets sounds still playing run to their end, for
 *   at most PLATFORM_SOUND_DRAIN_MS, then frees every buffer and closes
 *   the device.
 *
 * Which OpenAL device opens is OpenAL Soft's choice and configuration (for
 * instance ALSOFT_CONF naming a file with "drivers = wave" and a
 * "[wave] file = ..." writes everything played into a WAV file instead).
 * Where there is no device, opening fails, and nothing is printed: the
 * sound system's own messages are silenced unless ALSOFT_LOGLEVEL is set.
 *
 * Statuses are 0 for success. Host thread only: every call, on every
 * device, from the one thread that runs the panel.
 */
#ifndef PLATFORM_SOUND_H
#define PLATFORM_SOUND_H

#include <stdint.h>

#include "platform_window.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlatformSoundDevice PlatformSoundDevice;
typedef struct PlatformSoundBuffer PlatformSoundBuffer;

/* The 18-byte wave format record, as it sits at the start of a WAV file's
 * "fmt " chunk (little-endian fields, no padding). */
#pragma pack(push, 2)
typedef struct PlatformWaveFormat {
    uint16_t format_tag;               /* PLATFORM_WAVE_FORMAT_PCM          */
    uint16_t channels;
    uint32_t samples_per_second;
    uint32_t average_bytes_per_second;
    uint16_t block_align;              /* bytes of one frame                 */
    uint16_t bits_per_sample;
    uint16_t extra_size;               /* bytes of format data that follow   */
} PlatformWaveFormat;
#pragma pack(pop)

#define PLATFORM_WAVE_FORMAT_PCM 1
#define PLATFORM_WAVE_FORMAT_BYTES 18

/* What a buffer is made from. */
typedef struct PlatformSoundBufferDesc {
    uint32_t size;                     /* PLATFORM_SOUND_BUFFER_DESC_SIZE   */
    uint32_t flags;                    /* PLATFORM_SOUND_CTRL_*, any mix    */
    uint32_t buffer_bytes;             /* 4 .. PLATFORM_SOUND_BUFFER_MAX    */
    uint32_t reserved;                 /* 0                                 */
    const PlatformWaveFormat *format;
    uint8_t algorithm[16];             /* 3-D algorithm id; all 0           */
} PlatformSoundBufferDesc;

#define PLATFORM_SOUND_BUFFER_DESC_SIZE 36u
#define PLATFORM_SOUND_BUFFER_MIN 4u
#define PLATFORM_SOUND_BUFFER_MAX 0x0FFFFFFFu

/* Buffer capabilities asked for; accepted, and not needed for playing. */
#define PLATFORM_SOUND_CTRL_FREQUENCY 0x20u
#define PLATFORM_SOUND_CTRL_PAN 0x40u
#define PLATFORM_SOUND_CTRL_VOLUME 0x80u

/* Cooperative levels: every level shares the device with the window. */
#define PLATFORM_SOUND_LEVEL_NORMAL 1u
#define PLATFORM_SOUND_LEVEL_WRITE_PRIMARY 4u

#define PLATFORM_SOUND_PLAY_LOOPING 1u

/* How long releasing a device waits at most for sounds still playing. */
#define PLATFORM_SOUND_DRAIN_MS 1000

/* Statuses. */
#define PLATFORM_SOUND_OK 0
#define PLATFORM_SOUND_NO_DRIVER 1      /* no sound device                   */
#define PLATFORM_SOUND_INVALID_PARAM 2  /* a bad argument                    */
#define PLATFORM_SOUND_BAD_FORMAT 3     /* a wave format the device refuses  */
#define PLATFORM_SOUND_OUT_OF_MEMORY 4  /* no memory or no more OpenAL objects */
#define PLATFORM_SOUND_INVALID_CALL 5   /* not now (locked twice, not locked) */
#define PLATFORM_SOUND_DEVICE_ERROR 6   /* the sound system failed           */

/* Opens the default sound device into *device (NULL on failure). Returns
 * OK or NO_DRIVER (INVALID_PARAM for a NULL pointer). */
int platform_sound_device_open(PlatformSoundDevice **device);

/* Shares the device with a window at a level from NORMAL to WRITE_PRIMARY.
 * Returns OK, or INVALID_PARAM for no device, no window or another level. */
int platform_sound_device_set_cooperative_level(PlatformSoundDevice *device,
                                                PlatformWindow *window, uint32_t level);

/*
 * For the host's own streamed sounds (the audio variometer): makes the
 * shared OpenAL context current on this thread, so that the caller may
 * make OpenAL sources and buffers of its own there; it deletes them before
 * it releases the device. Returns OK, or INVALID_PARAM for a device that is
 * not open (NULL, or already released).
 */
int platform_sound_device_make_current(PlatformSoundDevice *device);

/*
 * Makes a buffer of desc->buffer_bytes bytes of silence into *buffer (NULL
 * on failure); first hands the device's earlier buffers over to it (see
 * above). The device takes PCM with 1 or 2 channels of 8 or 16 bits, a
 * block alignment of channels * bits / 8 and 100 to 200000 samples per
 * second; any other format returns BAD_FORMAT. A description of another
 * size, a size outside MIN..MAX or no format returns INVALID_PARAM.
 */
int platform_sound_buffer_create(PlatformSoundDevice *device, const PlatformSoundBufferDesc *desc,
                                 PlatformSoundBuffer **buffer);

/*
 * Gives the caller `bytes` bytes of the buffer from `offset` to write into:
 * *region1 and *bytes1 up to the buffer's end, *region2 and *bytes2 for
 * what wraps round to its start (NULL and 0 when nothing wraps). region2
 * and bytes2 may be NULL when nothing can wrap. Returns OK, INVALID_PARAM
 * (offset or bytes beyond the buffer, NULL pointers) or INVALID_CALL
 * (already locked).
 */
int platform_sound_buffer_lock(PlatformSoundBuffer *buffer, uint32_t offset, uint32_t bytes,
                               void **region1, uint32_t *bytes1, void **region2,
                               uint32_t *bytes2, uint32_t flags);

/* Ends a lock with the regions it gave, and hands the buffer's bytes to the
 * device; a buffer that was playing stops. Returns OK, INVALID_CALL (not
 * locked), INVALID_PARAM (other regions) or DEVICE_ERROR. */
int platform_sound_buffer_unlock(PlatformSoundBuffer *buffer, void *region1, uint32_t bytes1,
                                 void *region2, uint32_t bytes2);

/* Sets the byte position the next play starts from (rounded down to a
 * whole frame). Returns OK, INVALID_PARAM (beyond the end) or DEVICE_ERROR. */
int platform_sound_buffer_set_position(PlatformSoundBuffer *buffer, uint32_t position);

/* Starts playing from the current position, once (flags 0) or looping
 * (PLAY_LOOPING); playing goes on by itself. `reserved` and `priority`
 * must be 0. Returns OK, INVALID_PARAM or DEVICE_ERROR. */
int platform_sound_buffer_play(PlatformSoundBuffer *buffer, uint32_t reserved, uint32_t priority,
                               uint32_t flags);

/* Hands the buffer over to its device (see above); NULL does nothing. */
void platform_sound_buffer_release(PlatformSoundBuffer *buffer);

/* Releases the device and its buffers (see above); NULL does nothing. */
void platform_sound_device_release(PlatformSoundDevice *device);

/* Host, at shutdown: releases every device still open. */
void platform_sound_release_all(void);

#ifdef __cplusplus
}
#endif

#endif
