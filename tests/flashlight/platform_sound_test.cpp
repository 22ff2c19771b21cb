// The sound device through OpenAL Soft's wave-file writer: what is played
// ends up in a WAV file, which the tests read back once the device is
// released. The test's environment names the OpenAL configuration
// (ALSOFT_CONF); its "[wave] file" is $PANEL_TEST_WAVE_FILE, set here before
// the first OpenAL call of the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include "click_sound.h"
#include "platform_host.h"
#include "platform_sound.h"
#include "platform_window.h"
#include "wave_bytes.h"

namespace {

// A small click of decaying noise at the output's own format (16-bit mono,
// 22050 per second), so that the writer's samples equal the buffer's.
std::vector<int16_t> test_click()
{
    std::vector<int16_t> samples(300);
    uint32_t state = 12345;
    double level = 9000.0;
    for (auto &s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<int16_t>((static_cast<int>(state >> 16) - 32768) * level / 32768.0);
        level *= 0.985;
    }
    return samples;
}

PlatformWaveFormat pcm(uint16_t channels, uint32_t rate, uint16_t bits)
{
    const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
    return PlatformWaveFormat{PLATFORM_WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

PlatformSoundBufferDesc desc_for(const PlatformWaveFormat *format, uint32_t bytes)
{
    PlatformSoundBufferDesc desc = {};
    desc.size = PLATFORM_SOUND_BUFFER_DESC_SIZE;
    desc.flags = PLATFORM_SOUND_CTRL_FREQUENCY | PLATFORM_SOUND_CTRL_PAN | PLATFORM_SOUND_CTRL_VOLUME;
    desc.buffer_bytes = bytes;
    desc.format = format;
    return desc;
}

class PlatformSoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        wave_file() = std::filesystem::temp_directory_path() /
                      ("flashlight-sound-" + std::to_string(getpid()) + ".wav");
        setenv("PANEL_TEST_WAVE_FILE", wave_file().c_str(), 1);
    }

    static void TearDownTestSuite() { std::filesystem::remove(wave_file()); }

    static std::filesystem::path &wave_file()
    {
        static std::filesystem::path path;
        return path;
    }

    void SetUp() override
    {
        window = platform_window_register("FS98MAIN");
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override { platform_host_shutdown(); }

    // Opens the device; fails the test when there is none.
    PlatformSoundDevice *open_device()
    {
        PlatformSoundDevice *device = nullptr;
        EXPECT_EQ(platform_sound_device_open(&device), PLATFORM_SOUND_OK)
            << "the wave writer should stand in for a device (ALSOFT_CONF="
            << (std::getenv("ALSOFT_CONF") ? std::getenv("ALSOFT_CONF") : "unset") << ")";
        return device;
    }

    // A buffer holding `samples`, rewound and playing.
    static PlatformSoundBuffer *play(PlatformSoundDevice *device, const std::vector<int16_t> &samples)
    {
        static const PlatformWaveFormat mono16 = pcm(1, 22050, 16);
        const auto bytes = static_cast<uint32_t>(samples.size() * 2);
        const PlatformSoundBufferDesc desc = desc_for(&mono16, bytes);
        PlatformSoundBuffer *buffer = nullptr;
        EXPECT_EQ(platform_sound_buffer_create(device, &desc, &buffer), 0);
        void *region1 = nullptr, *region2 = nullptr;
        uint32_t bytes1 = 0, bytes2 = 0;
        EXPECT_EQ(platform_sound_buffer_lock(buffer, 0, bytes, &region1, &bytes1, &region2, &bytes2, 0), 0);
        EXPECT_EQ(bytes1, bytes);
        std::memcpy(region1, samples.data(), bytes1);
        EXPECT_EQ(platform_sound_buffer_unlock(buffer, region1, bytes1, region2, bytes2), 0);
        EXPECT_EQ(platform_sound_buffer_set_position(buffer, 0), 0);
        EXPECT_EQ(platform_sound_buffer_play(buffer, 0, 0, 0), 0);
        return buffer;
    }

    // How many copies of `sound` the writer's file holds.
    static int copies_written(const std::vector<int16_t> &sound)
    {
        const wavetest::Wave written = wavetest::read_wave(wave_file());
        EXPECT_EQ(written.error, "");
        EXPECT_EQ(written.channels, 1);
        EXPECT_EQ(written.rate, 22050u);
        std::string why;
        const int copies = wavetest::count_copies(written.samples, sound, 2, &why);
        EXPECT_GE(copies, 0) << why;
        return copies;
    }

    PlatformWindow *window = nullptr;
};

TEST_F(PlatformSoundTest, TwoBuffersPlayToTheirEndAndMix)
{
    const auto click = test_click();
    PlatformSoundDevice *device = open_device();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(platform_sound_device_set_cooperative_level(device, window, PLATFORM_SOUND_LEVEL_NORMAL), 0);
    play(device, click);
    // Released at once: still heard to its end.
    PlatformSoundBuffer *second = play(device, click);
    platform_sound_buffer_release(second);
    platform_sound_device_release(device);
    EXPECT_EQ(copies_written(click), 2);
}

// Two devices (the flashlight's and the host's audio vario) play through one
// output: both sounds land in the one recording, and it stays open until
// the last device goes.
TEST_F(PlatformSoundTest, DevicesShareOneOutput)
{
    const auto click = test_click();
    PlatformSoundDevice *first = open_device();
    PlatformSoundDevice *second = open_device();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    play(first, click);
    platform_sound_device_release(first);
    EXPECT_EQ(platform_sound_device_make_current(first), PLATFORM_SOUND_INVALID_PARAM);
    EXPECT_EQ(platform_sound_device_make_current(second), PLATFORM_SOUND_OK);
    play(second, click);
    platform_sound_device_release(second);
    EXPECT_EQ(copies_written(click), 2);
}

TEST_F(PlatformSoundTest, NothingPlayedWritesSilence)
{
    PlatformSoundDevice *device = open_device();
    ASSERT_NE(device, nullptr);
    PlatformSoundBuffer *never_played = nullptr;
    const PlatformWaveFormat mono16 = pcm(1, 22050, 16);
    const PlatformSoundBufferDesc desc = desc_for(&mono16, 600);
    EXPECT_EQ(platform_sound_buffer_create(device, &desc, &never_played), 0);
    platform_sound_device_release(device);
    EXPECT_EQ(copies_written(test_click()), 0);
}

TEST_F(PlatformSoundTest, RefusesWhatTheDeviceCannotTake)
{
    PlatformSoundDevice *device = open_device();
    ASSERT_NE(device, nullptr);
    PlatformWaveFormat float32 = pcm(1, 22050, 32);
    float32.format_tag = 3;
    PlatformWaveFormat misaligned = pcm(2, 22050, 16);
    misaligned.block_align = 2;
    const struct {
        const char *case_name;
        PlatformWaveFormat format;
        uint32_t desc_size;
        uint32_t bytes;
        int status;
    } rows[] = {
        {"mono 16-bit", pcm(1, 22050, 16), 36, 100, PLATFORM_SOUND_OK},
        {"stereo 8-bit", pcm(2, 44100, 8), 36, 100, PLATFORM_SOUND_OK},
        {"lowest rate", pcm(1, 100, 16), 36, 4, PLATFORM_SOUND_OK},
        {"float samples", float32, 36, 100, PLATFORM_SOUND_BAD_FORMAT},
        {"24-bit samples", pcm(1, 22050, 24), 36, 102, PLATFORM_SOUND_BAD_FORMAT},
        {"three channels", pcm(3, 22050, 16), 36, 102, PLATFORM_SOUND_BAD_FORMAT},
        {"block alignment not the frame", misaligned, 36, 100, PLATFORM_SOUND_BAD_FORMAT},
        {"rate too low", pcm(1, 99, 16), 36, 100, PLATFORM_SOUND_BAD_FORMAT},
        {"rate too high", pcm(1, 200001, 16), 36, 100, PLATFORM_SOUND_BAD_FORMAT},
        {"description of another size", pcm(1, 22050, 16), 40, 100, PLATFORM_SOUND_INVALID_PARAM},
        {"buffer too small", pcm(1, 22050, 16), 36, 3, PLATFORM_SOUND_INVALID_PARAM},
        {"buffer too large", pcm(1, 22050, 16), 36, PLATFORM_SOUND_BUFFER_MAX + 1, PLATFORM_SOUND_INVALID_PARAM},
    };
    for (const auto &row : rows) {
        PlatformSoundBufferDesc desc = desc_for(&row.format, row.bytes);
        desc.size = row.desc_size;
        PlatformSoundBuffer *buffer = reinterpret_cast<PlatformSoundBuffer *>(&desc);
        EXPECT_EQ(platform_sound_buffer_create(device, &desc, &buffer), row.status) << row.case_name;
        EXPECT_EQ(buffer != nullptr, row.status == PLATFORM_SOUND_OK) << row.case_name;
    }
    EXPECT_EQ(platform_sound_device_set_cooperative_level(device, nullptr, 1), PLATFORM_SOUND_INVALID_PARAM);
    EXPECT_EQ(platform_sound_device_set_cooperative_level(device, window, 0), PLATFORM_SOUND_INVALID_PARAM);
    platform_sound_device_release(device);
}

TEST_F(PlatformSoundTest, LockGivesTheBytesAndWrapsRound)
{
    PlatformSoundDevice *device = open_device();
    ASSERT_NE(device, nullptr);
    const PlatformWaveFormat mono16 = pcm(1, 22050, 16);
    const PlatformSoundBufferDesc desc = desc_for(&mono16, 100);
    PlatformSoundBuffer *buffer = nullptr;
    ASSERT_EQ(platform_sound_buffer_create(device, &desc, &buffer), 0);

    void *region1 = nullptr, *region2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    ASSERT_EQ(platform_sound_buffer_lock(buffer, 80, 50, &region1, &bytes1, &region2, &bytes2, 0), 0);
    EXPECT_EQ(bytes1, 20u) << "up to the end";
    EXPECT_EQ(bytes2, 30u) << "the rest from the start";
    EXPECT_EQ(static_cast<char *>(region1) - static_cast<char *>(region2), 80);
    std::memset(region1, 0, bytes1);
    std::memset(region2, 0, bytes2); // both lie inside the buffer (AddressSanitizer)
    void *again = nullptr;
    EXPECT_EQ(platform_sound_buffer_lock(buffer, 0, 10, &again, &bytes1, nullptr, nullptr, 0),
              PLATFORM_SOUND_INVALID_CALL)
        << "locked twice";
    EXPECT_EQ(platform_sound_buffer_unlock(buffer, region2, bytes2, nullptr, 0), PLATFORM_SOUND_INVALID_PARAM)
        << "other regions";
    EXPECT_EQ(platform_sound_buffer_unlock(buffer, region1, 20, region2, 30), 0);
    EXPECT_EQ(platform_sound_buffer_unlock(buffer, region1, 20, region2, 30), PLATFORM_SOUND_INVALID_CALL);

    EXPECT_EQ(platform_sound_buffer_lock(buffer, 100, 1, &region1, &bytes1, &region2, &bytes2, 0),
              PLATFORM_SOUND_INVALID_PARAM);
    EXPECT_EQ(platform_sound_buffer_lock(buffer, 0, 101, &region1, &bytes1, &region2, &bytes2, 0),
              PLATFORM_SOUND_INVALID_PARAM);
    EXPECT_EQ(platform_sound_buffer_lock(buffer, 90, 20, &region1, &bytes1, nullptr, nullptr, 0),
              PLATFORM_SOUND_INVALID_PARAM)
        << "a wrap with nowhere to put it";
    EXPECT_EQ(platform_sound_buffer_set_position(buffer, 100), PLATFORM_SOUND_INVALID_PARAM);
    EXPECT_EQ(platform_sound_buffer_play(buffer, 1, 0, 0), PLATFORM_SOUND_INVALID_PARAM);
    platform_sound_device_release(device);
}

// The player with the platform's own operations: the settings, the window,
// the file reader and the device together.
TEST_F(PlatformSoundTest, PlayerPlaysEachClickThroughTheDevice)
{
    const auto click = test_click();
    wavetest::ScratchFolder data;
    wavetest::write_file(data.path() / "Sound" / "Tavo6Click.wav",
                         wavetest::riff("WAVE", wavetest::chunk("fmt ", wavetest::pcm_format(1, 22050, 16, false)) +
                                                    wavetest::chunk("data", wavetest::samples16(click))));
    testing::internal::CaptureStderr();
    ASSERT_EQ(platform_host_startup(data.path().c_str(), nullptr), 0);
    sound_operations = &platform_sound_operations;
    click_sound = ClickSound{1, nullptr, nullptr, nullptr};

    EXPECT_EQ(click_sound_setup(), 1);
    EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 1);
    EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 1);
    click_sound_release();
    EXPECT_EQ(click_sound.enabled, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(copies_written(click), 2);
}

} // namespace
