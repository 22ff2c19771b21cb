#include "audio_vario.h"

#include <al.h>

#include "platform_sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace panelhost {

namespace {

constexpr double kBasePitchHz = 600;
constexpr double kPitchPerMs = 100;
constexpr double kMinPitchHz = 200;
constexpr double kMaxPitchHz = 1600;
constexpr double kBasePeriodS = 0.6;
constexpr double kMinPeriodS = 0.1;

} // namespace

VarioTone vario_tone(double climb_ms, const AudioVarioSettings &settings)
{
    VarioTone tone;
    if (!std::isfinite(climb_ms))
        return tone;
    tone.frequency_hz = std::clamp(kBasePitchHz + kPitchPerMs * climb_ms, kMinPitchHz, kMaxPitchHz);
    if (climb_ms >= settings.lift_threshold_ms) {
        tone.period_s = std::max(kMinPeriodS, kBasePeriodS / (1 + climb_ms / 2));
        tone.sounding = true;
    } else if (climb_ms <= settings.sink_threshold_ms && settings.sink_tone) {
        tone.sounding = true;
    }
    return tone;
}

void VarioSynth::render(int16_t *out, size_t count)
{
    const double dt = 1.0 / kSampleRate;
    const double glide = 1 - std::exp(-dt / kGlideS);
    const double ramp = dt / kEdgeS;
    const double amplitude = 32767 * std::clamp(settings_.volume, 0.0, 1.0);
    for (size_t i = 0; i < count; ++i) {
        bool gate = tone_.sounding;
        if (tone_.sounding && tone_.period_s > 0) {
            beep_time_ = std::fmod(beep_time_ + dt, tone_.period_s);
            gate = beep_time_ < kDuty * tone_.period_s;
        }
        // Start a silent tone at its pitch; glide while it sounds.
        if (gain_ == 0 && gate)
            frequency_ = tone_.frequency_hz;
        else
            frequency_ += (tone_.frequency_hz - frequency_) * glide;
        gain_ = gate ? std::min(1.0, gain_ + ramp) : std::max(0.0, gain_ - ramp);
        phase_ += frequency_ * dt;
        phase_ -= std::floor(phase_);
        out[i] = static_cast<int16_t>(std::lround(amplitude * gain_ * std::sin(2 * std::numbers::pi * phase_)));
    }
}

AudioVario::AudioVario(AudioVarioSettings settings) : synth_(settings), samples_(kBufferSamples)
{
    if (platform_sound_device_open(&device_) != PLATFORM_SOUND_OK)
        return;
    platform_sound_device_make_current(device_);
    alGenSources(1, &source_);
    alGenBuffers(kBuffers, buffers_);
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    for (unsigned buffer : buffers_)
        queue_buffer(buffer);
    alSourcePlay(source_);
}

AudioVario::~AudioVario()
{
    // Host shutdown may have released every device already, and the
    // sources with the output.
    if (platform_sound_device_make_current(device_) != PLATFORM_SOUND_OK)
        return;
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(kBuffers, buffers_);
    platform_sound_device_release(device_);
}

void AudioVario::queue_buffer(unsigned buffer)
{
    synth_.render(samples_.data(), samples_.size());
    alBufferData(buffer, AL_FORMAT_MONO16, samples_.data(), static_cast<ALsizei>(samples_.size() * sizeof(int16_t)),
                 VarioSynth::kSampleRate);
    alSourceQueueBuffers(source_, 1, &buffer);
}

void AudioVario::update(double climb_ms)
{
    if (device_ == nullptr)
        return;
    synth_.set_climb(climb_ms);
    if (platform_sound_device_make_current(device_) != PLATFORM_SOUND_OK) {
        device_ = nullptr; // released at host shutdown
        return;
    }
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        queue_buffer(buffer);
    }
    // Frames that came late let the queue run dry: start it again.
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
        alSourcePlay(source_);
}

} // namespace panelhost
