// The click sound player against the recording operations: the calls it
// makes, in order, and how each failure switches it off.
#include <gtest/gtest.h>

#include <functional>

#include "click_sound.h"
#include "recording_sound.h"
#include "wave_bytes.h"

namespace {

using soundtest::recording;
using soundtest::take_calls;
using wavetest::chunk;
using wavetest::pcm_format;
using wavetest::riff;
using wavetest::samples16;

const std::vector<int16_t> kSamples = {0, 1200, -3400, 5600, -7800, 9000, -1, 2};

std::string sample_bytes()
{
    return samples16(kSamples);
}

std::string standard_wave()
{
    return riff("WAVE", chunk("fmt ", pcm_format(1, 22050, 16, true)) + chunk("data", sample_bytes()));
}

class ClickSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        soundtest::reset_recording(folder.path().string());
        sound_operations = &soundtest::recording_sound_operations;
        click_sound = ClickSound{1, nullptr, nullptr, nullptr};
    }

    void TearDown() override
    {
        click_sound_release();
        EXPECT_TRUE(recording().blocks.empty()) << "a memory block was never freed";
        EXPECT_EQ(recording().files_open, 0);
        EXPECT_EQ(recording().keys_open, 0);
        EXPECT_EQ(recording().open_devices(), 0);
        sound_operations = &platform_sound_operations;
    }

    void put_sound(const std::string &bytes) const
    {
        wavetest::write_file(folder.path() / "Sound" / "Tavo6Click.wav", bytes);
    }

    // Set-up that succeeds, with its calls and counters cleared.
    void set_up_player()
    {
        ASSERT_EQ(click_sound_setup(), 1);
        take_calls();
        recording().allocs = recording().reads = recording().ascends = 0;
    }

    std::string sound_path() const { return folder.path().string() + "\\Sound\\Tavo6Click.wav"; }

    wavetest::ScratchFolder folder;
};

TEST_F(ClickSoundTest, SetupReadsTheSoundFolderFromTheHostSettings)
{
    EXPECT_EQ(click_sound_setup(), 1);
    const std::vector<std::string> expected = {
        "find_window FS98MAIN (any title)",
        "open_device default",
        "set_cooperative_level 1 host window",
        "open_settings 0x80000002 SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\7.0 0 0x20019",
        "query_setting PlayerName test",
        "alloc 0x40 260",
        "query_setting path capacity 260",
        "close_settings",
    };
    EXPECT_EQ(take_calls(), expected);
    EXPECT_EQ(click_sound.enabled, 1);
    ASSERT_NE(click_sound.sound_folder, nullptr);
    EXPECT_EQ(std::string(click_sound.sound_folder), folder.path().string() + "\\Sound\\");
    EXPECT_NE(click_sound.device, nullptr);
    EXPECT_EQ(click_sound.buffer, nullptr);
}

TEST_F(ClickSoundTest, PlayReadsTheWaveFileAndPlaysItOnce)
{
    put_sound(standard_wave());
    set_up_player();
    EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 1);
    const std::string n = std::to_string(sample_bytes().size());
    const std::vector<std::string> expected = {
        "alloc 0x40 260",
        "open_file " + sound_path() + " 0x10000",
        "free 260",
        "descend RIFF WAVE",
        "descend 0x10 fmt  in form",
        "read 18",
        "ascend fmt  0x0",
        "descend 0x10 data in form",
        "alloc 0x2 " + n,
        "lock_memory",
        "read " + n,
        "close_file 0x0",
        "create_buffer size 36 flags 0xE0 bytes " + n,
        "lock_buffer 0 " + n + " 0x0",
        "unlock_buffer",
        "free " + n,
        "set_position 0",
        "play 0 0 0x0",
    };
    EXPECT_EQ(take_calls(), expected);
    ASSERT_EQ(recording().buffers.size(), 1u);
    const soundtest::FakeBuffer &buffer = recording().buffers[0];
    EXPECT_EQ(std::string(buffer.bytes.begin(), buffer.bytes.end()), sample_bytes());
    EXPECT_EQ(buffer.format.format_tag, 1);
    EXPECT_EQ(buffer.format.channels, 1);
    EXPECT_EQ(buffer.format.samples_per_second, 22050u);
    EXPECT_EQ(buffer.format.average_bytes_per_second, 44100u);
    EXPECT_EQ(buffer.format.block_align, 2);
    EXPECT_EQ(buffer.format.bits_per_sample, 16);
    EXPECT_EQ(buffer.format.extra_size, 0);
    EXPECT_TRUE(buffer.played);
    EXPECT_EQ(click_sound.enabled, 1);
}

// The path is the "path" value, "\Sound\" and the file name, joined as
// they are.
TEST_F(ClickSoundTest, SoundPathJoinsTheSettingAsItIs)
{
    const struct {
        const char *case_name;
        std::string setting;
        std::string opened;
    } rows[] = {
        {"plain folder", folder.path().string(), folder.path().string() + "\\Sound\\Tavo6Click.wav"},
        {"folder ending in a backslash", folder.path().string() + "\\",
         folder.path().string() + "\\\\Sound\\Tavo6Click.wav"},
    };
    put_sound(standard_wave());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.case_name);
        click_sound_release();
        recording().settings["path"] = row.setting;
        set_up_player();
        EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 1) << "a doubled backslash still names the file";
        const auto calls = take_calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[1], "open_file " + row.opened + " 0x10000");
    }
}

TEST_F(ClickSoundTest, SetupFailuresSwitchThePlayerOff)
{
    const std::string longest_fitting(252, 'p'); // 252 + "\Sound\" + terminator = 260
    const struct {
        const char *case_name;
        std::function<void()> arrange;
        bool device_held;
    } rows[] = {
        {"no host window", [] { recording().window_exists = false; }, false},
        {"no sound device", [] { recording().open_device_status = 1; }, false},
        {"device not shared", [] { recording().cooperative_status = 2; }, true},
        {"no settings key", [] { recording().open_settings_status = 2; }, true},
        {"no PlayerName, though path is there", [] { recording().settings.erase("PlayerName"); }, true},
        {"no path", [] { recording().settings.erase("path"); }, true},
        {"path beyond the block", [] { recording().settings["path"] = std::string(260, 'p'); }, true},
        {"path too long for \\Sound\\", [&] { recording().settings["path"] = longest_fitting + "p"; }, true},
        {"no folder block", [] { recording().failing_alloc = 1; }, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.case_name);
        TearDown();
        SetUp();
        row.arrange();
        EXPECT_EQ(click_sound_setup(), 0);
        EXPECT_EQ(click_sound.enabled, 0);
        EXPECT_EQ(click_sound.sound_folder, nullptr);
        EXPECT_EQ(recording().keys_open, 0) << "the settings key is closed";
        EXPECT_TRUE(recording().blocks.empty()) << "the folder block is freed";
        EXPECT_EQ(recording().open_devices(), row.device_held ? 1 : 0) << "held until release";
        take_calls();
        EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 0);
        EXPECT_TRUE(take_calls().empty()) << "an off player touches nothing";
    }
    // The longest path that fits still sets the player up.
    TearDown();
    SetUp();
    recording().settings["path"] = longest_fitting;
    EXPECT_EQ(click_sound_setup(), 1);
    EXPECT_EQ(std::string(click_sound.sound_folder), longest_fitting + "\\Sound\\");
}

TEST_F(ClickSoundTest, PlayFailuresSwitchThePlayerOff)
{
    const std::string fmt_chunk = chunk("fmt ", pcm_format(1, 22050, 16, true));
    const std::string data_chunk = chunk("data", sample_bytes());
    const struct {
        const char *case_name;
        std::string file; // empty: no file at all
        std::function<void()> arrange;
    } rows[] = {
        {"missing file", "", [] {}},
        {"not a RIFF file", "just some text, long enough to hold chunk headers", [] {}},
        {"RIFF form of another type", chunk("RIFF", "AVI " + fmt_chunk + data_chunk), [] {}},
        {"no \"fmt \" chunk", riff("WAVE", data_chunk), [] {}},
        {"\"data\" before \"fmt \"", riff("WAVE", data_chunk + fmt_chunk), [] {}},
        {"no \"data\" chunk", riff("WAVE", fmt_chunk), [] {}},
        {"\"data\" outside the form", riff("WAVE", fmt_chunk) + data_chunk, [] {}},
        {"no path block", standard_wave(), [] { recording().failing_alloc = 1; }},
        {"read error in the format", standard_wave(), [] { recording().failing_read = 1; }},
        {"leaving \"fmt \" fails", standard_wave(), [] { recording().failing_ascend = 1; }},
        {"no sample block", standard_wave(), [] { recording().failing_alloc = 2; }},
        {"read error in the samples", standard_wave(), [] { recording().failing_read = 2; }},
        {"buffer refused", standard_wave(), [] { recording().create_status = 3; }},
        {"buffer not locked", standard_wave(), [] { recording().lock_buffer_status = 5; }},
        {"buffer not unlocked", standard_wave(), [] { recording().unlock_status = 5; }},
        {"no rewind", standard_wave(), [] { recording().set_position_status = 6; }},
        {"no play", standard_wave(), [] { recording().play_status = 6; }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.case_name);
        TearDown();
        SetUp();
        if (!row.file.empty())
            put_sound(row.file);
        set_up_player();
        row.arrange();
        EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 0);
        EXPECT_EQ(click_sound.enabled, 0);
        EXPECT_EQ(recording().files_open, 0) << "the file is closed";
        EXPECT_EQ(recording().blocks.size(), 1u) << "only the folder block is left";
        EXPECT_FALSE(take_calls().empty());
        EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 0);
        EXPECT_TRUE(take_calls().empty()) << "later clicks are silent at once";
    }
}

TEST_F(ClickSoundTest, PlaysTheWaveLayoutsFoundInTheWild)
{
    const std::string fmt18 = chunk("fmt ", pcm_format(1, 22050, 16, true));
    const std::string data = chunk("data", sample_bytes());
    const std::string list = chunk("LIST", "INFO" + chunk("INAM", "click"));
    const struct {
        const char *case_name;
        std::string file;
        uint16_t extra_size;
        std::string samples;
    } rows[] = {
        {"18-byte format", riff("WAVE", fmt18 + data), 0, sample_bytes()},
        // The 18 bytes read run into the next chunk's id: "da" of "data".
        {"16-byte format", riff("WAVE", chunk("fmt ", pcm_format(1, 22050, 16, false)) + data),
         static_cast<uint16_t>('d' | 'a' << 8), sample_bytes()},
        {"chunks before \"fmt \", one of odd size", riff("WAVE", list + chunk("junk", "abc") + fmt18 + data), 0,
         sample_bytes()},
        {"a chunk between \"fmt \" and \"data\"", riff("WAVE", fmt18 + chunk("fact", wavetest::le32(8)) + data), 0,
         sample_bytes()},
        // A cut-off file: the missing samples are silence, never stale memory.
        {"file shorter than its \"data\" size",
         riff("WAVE", fmt18 + "data" + wavetest::le32(20) + sample_bytes()), 0,
         sample_bytes() + std::string(4, '\0')},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.case_name);
        TearDown();
        SetUp();
        put_sound(row.file);
        set_up_player();
        EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 1);
        ASSERT_EQ(recording().buffers.size(), 1u);
        const soundtest::FakeBuffer &buffer = recording().buffers[0];
        EXPECT_EQ(buffer.format.channels, 1);
        EXPECT_EQ(buffer.format.bits_per_sample, 16);
        EXPECT_EQ(buffer.format.extra_size, row.extra_size);
        EXPECT_EQ(std::string(buffer.bytes.begin(), buffer.bytes.end()), row.samples);
        EXPECT_TRUE(buffer.played);
    }
}

TEST_F(ClickSoundTest, MissingFileSilencesTheClickForTheModulesLife)
{
    set_up_player();
    EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 0);
    EXPECT_EQ(click_sound.enabled, 0);
    take_calls();
    EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 0);
    EXPECT_TRUE(take_calls().empty());

    // Killed and installed again, with the file there by now: set-up runs
    // anew but the player stays off.
    click_sound_release();
    put_sound(standard_wave());
    EXPECT_EQ(click_sound_setup(), 1);
    EXPECT_NE(click_sound.device, nullptr);
    EXPECT_NE(click_sound.sound_folder, nullptr);
    EXPECT_EQ(click_sound.enabled, 0);
    take_calls();
    EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 0);
    EXPECT_TRUE(take_calls().empty());
    EXPECT_TRUE(recording().buffers.empty());
}

TEST_F(ClickSoundTest, ClicksOverlapAndReleaseLetsGoOfTheNewestOnly)
{
    put_sound(standard_wave());
    set_up_player();
    EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 1);
    EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 1);
    ASSERT_EQ(recording().buffers.size(), 2u);
    EXPECT_TRUE(recording().buffers[0].played);
    EXPECT_TRUE(recording().buffers[1].played);
    EXPECT_FALSE(recording().buffers[0].released) << "the earlier click plays on";
    EXPECT_EQ(click_sound.buffer, reinterpret_cast<PlatformSoundBuffer *>(&recording().buffers[1]));
    take_calls();

    click_sound_release();
    const std::vector<std::string> expected = {"free 260", "release_buffer 2", "release_device"};
    EXPECT_EQ(take_calls(), expected);
    EXPECT_EQ(click_sound.sound_folder, nullptr);
    EXPECT_EQ(click_sound.buffer, nullptr);
    EXPECT_EQ(click_sound.device, nullptr);
    EXPECT_EQ(click_sound.enabled, 1) << "release leaves the switch alone";
}

TEST_F(ClickSoundTest, ReleaseWithNothingHeldDoesNothing)
{
    click_sound_release();
    EXPECT_TRUE(take_calls().empty()) << "before any set-up";
    set_up_player();
    click_sound_release();
    take_calls();
    click_sound_release();
    EXPECT_TRUE(take_calls().empty()) << "a second release";
    EXPECT_EQ(click_sound.enabled, 1);
}

TEST_F(ClickSoundTest, PlayBeforeSetupHasNoFolderAndSwitchesOff)
{
    put_sound(standard_wave());
    EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 0);
    EXPECT_EQ(click_sound.enabled, 0);
    const std::vector<std::string> expected = {"alloc 0x40 260", "free 260"};
    EXPECT_EQ(take_calls(), expected) << "no file is opened";
}

TEST_F(ClickSoundTest, FileNameBeyondTheBlockSwitchesOffWithoutOpening)
{
    recording().settings["path"] = std::string(252, 'p');
    set_up_player(); // the folder fills 259 of the 260 bytes
    EXPECT_EQ(click_sound_play("Tavo6Click.wav"), 0);
    EXPECT_EQ(click_sound.enabled, 0);
    const std::vector<std::string> expected = {"alloc 0x40 260", "free 260"};
    EXPECT_EQ(take_calls(), expected);
}

} // namespace
