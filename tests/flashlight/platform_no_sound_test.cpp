// A machine without a sound device: opening the device fails, quietly, and
// the click sound player switches off without a word. The test's
// environment names an OpenAL configuration whose only output is an ALSA
// device that does not exist (the ALSA library would complain on standard
// error if it were let).
#include <gtest/gtest.h>

#include "click_sound.h"
#include "platform_host.h"
#include "platform_sound.h"
#include "wave_bytes.h"

namespace {

TEST(NoSoundDevice, OpeningFailsSilently)
{
    testing::internal::CaptureStderr();
    PlatformSoundDevice *device = reinterpret_cast<PlatformSoundDevice *>(&device);
    EXPECT_EQ(platform_sound_device_open(&device), PLATFORM_SOUND_NO_DRIVER);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(NoSoundDevice, PlayerSwitchesOffSilently)
{
    wavetest::ScratchFolder data;
    testing::internal::CaptureStderr();
    ASSERT_EQ(platform_host_startup(data.path().c_str(), nullptr), 0);
    sound_operations = &platform_sound_operations;
    click_sound = ClickSound{1, nullptr, nullptr, nullptr};
    EXPECT_EQ(click_sound_setup(), 0);
    EXPECT_EQ(click_sound.enabled, 0);
    EXPECT_EQ(click_sound.device, nullptr);
    EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 0);
    click_sound_release();
    platform_host_shutdown();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
