// audio_vario.h - the variometer's voice, as glide computers give it:
// climbing, beeps whose pitch and repetition rate rise with the climb;
// sinking past a threshold, a low steady tone (or silence); quiet between.
//
// The law (vario_tone):
//   pitch        600 Hz + 100 Hz per m/s, between 200 and 1600 Hz
//   climb >= lift_threshold (0.1 m/s): beeps of period 0.6 s / (1 + climb / 2)
//                (2.5 a second at 1 m/s, 3.3 at 2, 4.2 at 3, 5.8 at 5,
//                at most 10), each sounding for half its period
//   climb <= sink_threshold (-2 m/s): a steady tone at the pitch above, or
//                silence when sink_tone is off
//   in between:  silence
//
// The tone is synthesised with a continuous phase, its pitch gliding to a new
// value over kGlideS and its loudness ramping over kEdgeS at every beep edge,
// so that changes make no clicks; it streams through a queue of OpenAL
// buffers refilled at each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct PlatformSoundDevice;

namespace panelhost {

struct AudioVarioSettings {
    double volume = 0.5;            // 0 (silent) to 1 (full scale)
    double lift_threshold_ms = 0.1; // beeps from here up
    double sink_threshold_ms = -2.0; // the sink tone from here down
    bool sink_tone = true;          // false: silence when sinking
};

struct VarioTone {
    double frequency_hz = 0;
    double period_s = 0; // beep period; 0 for a steady tone
    bool sounding = false;
};

VarioTone vario_tone(double climb_ms, const AudioVarioSettings &settings);

// The sample generator, apart from any sound device.
class VarioSynth {
public:
    static constexpr int kSampleRate = 22050;
    static constexpr double kGlideS = 0.03; // pitch glide time constant
    static constexpr double kEdgeS = 0.005; // loudness ramp at beep edges
    static constexpr double kDuty = 0.5;

    explicit VarioSynth(AudioVarioSettings settings) : settings_(settings) {}
    void set_climb(double climb_ms) { tone_ = vario_tone(climb_ms, settings_); }
    // The next `count` samples, signed 16-bit.
    void render(int16_t *out, size_t count);

private:
    AudioVarioSettings settings_;
    VarioTone tone_;
    double phase_ = 0;     // of the tone, in turns
    double frequency_ = 0; // now sounding, gliding towards tone_'s
    double gain_ = 0;      // now, ramping towards the gate
    double beep_time_ = 0; // seconds into the current beep period
};

// The synthesiser on the platform's sound device, which the flashlight's
// click shares: one output holds both. Host thread only.
class AudioVario {
public:
    // Opens the device; without one the vario stays silent (ok() is false).
    explicit AudioVario(AudioVarioSettings settings = {});
    ~AudioVario();
    AudioVario(const AudioVario &) = delete;
    AudioVario &operator=(const AudioVario &) = delete;

    bool ok() const { return device_ != nullptr; }
    // Once a frame: the climb now, in m/s; tops up the queued sound.
    void update(double climb_ms);

private:
    static constexpr int kBuffers = 4;
    static constexpr int kBufferSamples = 1024; // 46 ms each

    void queue_buffer(unsigned buffer);

    VarioSynth synth_;
    PlatformSoundDevice *device_ = nullptr;
    unsigned source_ = 0;
    unsigned buffers_[kBuffers] = {};
    std::vector<int16_t> samples_;
};

} // namespace panelhost
