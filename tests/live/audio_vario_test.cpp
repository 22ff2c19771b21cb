// The audio variometer: its law, its synthesiser, and its sound as OpenAL
// Soft's wave writer records it for fixed climbs and a sink, measured for
// pitch and beep rate. The test's environment names the OpenAL
// configuration (ALSOFT_CONF); its "[wave] file" is $PANEL_TEST_WAVE_FILE,
// set here before the first OpenAL call of the process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "audio_vario.h"
#include "live_session.h"
#include "panel_host.h"
#include "script_runner.h"
#include "tone_analysis.h"
#include "wave_bytes.h"

namespace {

using panelhost::AudioVarioSettings;
using panelhost::VarioSynth;
using livetest::Span;

constexpr int kRate = VarioSynth::kSampleRate;

// What the law promises: pitch 600 Hz + 100 Hz per m/s; beeps of period
// 0.6 s / (1 + climb / 2) from 0.1 m/s up; a steady tone from -2 m/s down.
struct Expected {
    double climb;
    double pitch_hz;
    double period_s; // 0: steady
    bool sounding;
};

const Expected kLaw[] = {
    {0.5, 650, 0.48, true},
    {2.0, 800, 0.30, true},
    {4.0, 1000, 0.20, true},
    {-3.0, 300, 0, true},
};

TEST(VarioTone, FollowsTheLaw)
{
    const AudioVarioSettings settings;
    for (const Expected &e : kLaw) {
        const auto tone = panelhost::vario_tone(e.climb, settings);
        EXPECT_DOUBLE_EQ(tone.frequency_hz, e.pitch_hz) << e.climb;
        EXPECT_NEAR(tone.period_s, e.period_s, 1e-12) << e.climb;
        EXPECT_EQ(tone.sounding, e.sounding) << e.climb;
    }
    // Quiet between the thresholds; the sink tone can be switched off; no
    // reading is no sound; the pitch and the beep rate stop at their limits.
    EXPECT_FALSE(panelhost::vario_tone(0.05, settings).sounding);
    EXPECT_FALSE(panelhost::vario_tone(-1.9, settings).sounding);
    EXPECT_FALSE(panelhost::vario_tone(-3.0, AudioVarioSettings{.sink_tone = false}).sounding);
    EXPECT_FALSE(panelhost::vario_tone(std::nan(""), settings).sounding);
    EXPECT_DOUBLE_EQ(panelhost::vario_tone(30, settings).frequency_hz, 1600);
    EXPECT_DOUBLE_EQ(panelhost::vario_tone(30, settings).period_s, 0.1);
    EXPECT_DOUBLE_EQ(panelhost::vario_tone(-30, settings).frequency_hz, 200);
}

// The synthesiser glides between pitches and ramps its beep edges: the
// largest sample step stays that of its highest tone's slope, never a click.
TEST(VarioSynth, ChangesWithoutClicks)
{
    VarioSynth synth(AudioVarioSettings{.volume = 0.8});
    std::vector<int16_t> samples(kRate * 3);
    const double climbs[] = {0.5, 4.0, -3.0, 2.0, -0.5, 5.0};
    const size_t part = samples.size() / std::size(climbs);
    for (size_t i = 0; i < std::size(climbs); ++i) {
        synth.set_climb(climbs[i]);
        synth.render(samples.data() + i * part, part);
    }
    const double slope = 2 * 3.14159265358979 * 1100 * 0.8 * 32767 / kRate; // 5 m/s: 1100 Hz
    EXPECT_LT(livetest::largest_step(samples, {0, samples.size()}), 1.05 * slope);
}

class AudioVarioRecording : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        wave_file() = std::filesystem::temp_directory_path() / ("audio-vario-" + std::to_string(getpid()) + ".wav");
        setenv("PANEL_TEST_WAVE_FILE", wave_file().c_str(), 1);
    }
    static void TearDownTestSuite() { std::filesystem::remove(wave_file()); }
    static std::filesystem::path &wave_file()
    {
        static std::filesystem::path path;
        return path;
    }

    // What the writer recorded, less the first half second (the device
    // starting and the queue filling).
    static std::vector<int16_t> recording()
    {
        const wavetest::Wave wave = wavetest::read_wave(wave_file());
        EXPECT_EQ(wave.error, "");
        EXPECT_EQ(wave.rate, static_cast<uint32_t>(kRate));
        EXPECT_EQ(wave.channels, 1);
        const size_t skip = std::min(wave.samples.size(), static_cast<size_t>(kRate / 2));
        return {wave.samples.begin() + static_cast<long>(skip), wave.samples.end()};
    }

    static void check_against_law(const std::vector<int16_t> &samples, const Expected &e)
    {
        SCOPED_TRACE("climb " + std::to_string(e.climb));
        ASSERT_GT(samples.size(), static_cast<size_t>(kRate * 2));
        const auto spans = livetest::sounding_spans(samples);
        ASSERT_FALSE(spans.empty());
        if (e.period_s == 0) {
            // One steady tone throughout.
            ASSERT_EQ(spans.size(), 1u);
            EXPECT_EQ(spans[0].begin, 0u);
            EXPECT_EQ(spans[0].end, samples.size());
        } else {
            EXPECT_NEAR(livetest::beep_period_s(spans, samples.size(), kRate), e.period_s, 0.01);
            // Each beep sounds for about half its period.
            const Span &beep = spans[1];
            EXPECT_NEAR(static_cast<double>(beep.end - beep.begin) / kRate, e.period_s / 2, 0.012);
        }
        // The pitch, inside the longest stretch of sound.
        Span longest = *std::max_element(spans.begin(), spans.end(), [](const Span &a, const Span &b) {
            return a.end - a.begin < b.end - b.begin;
        });
        const size_t margin = kRate / 100;
        longest = {longest.begin + margin, longest.end - margin};
        const double pitch = livetest::pitch_hz(samples, longest, kRate);
        EXPECT_NEAR(pitch, e.pitch_hz, 3.0);
    }
};

// The vario on the OpenAL device, updated at 60 frames a second.
TEST_F(AudioVarioRecording, PitchAndBeepRateMatchTheLaw)
{
    for (const Expected &e : kLaw) {
        {
            panelhost::AudioVario vario;
            ASSERT_TRUE(vario.ok()) << "no OpenAL device";
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
            while (std::chrono::steady_clock::now() < end) {
                vario.update(e.climb);
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
        }
        check_against_law(recording(), e);
    }
}

// Through the host: `--audio-vario` in a script that sets variable 65 and
// waits; the vario follows the variable at each frame.
TEST_F(AudioVarioRecording, FollowsVariable65InTheHost)
{
    {
        panelhost::Host host(PANEL_MODULE_DIR);
        std::ostringstream out, log, err;
        panelhost::ScriptRunner runner(host, out);
        panelhost::LiveOptions options;
        options.audio_vario = true;
        panelhost::LiveSession session(runner, options, log, false);
        std::istringstream script("var 65 512\nwait 3\n"); // 2 m/s
        ASSERT_EQ(runner.run(script, "vario.script", err), 0) << err.str();
    }
    check_against_law(recording(), kLaw[1]);
}

// Sinking gently: silence.
TEST_F(AudioVarioRecording, QuietBetweenThresholds)
{
    {
        panelhost::AudioVario vario;
        ASSERT_TRUE(vario.ok());
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < end) {
            vario.update(-1.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    const auto samples = recording();
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(livetest::largest_step(samples, {0, samples.size()}), 0);
}

} // namespace
