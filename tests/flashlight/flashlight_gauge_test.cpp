// The flashlight gauge: its picture choice, its click, its gauge callback
// and what its standard routines ask of the host, against a recording host
// and the recording sound operations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "click_sound.h"
#include "flashlight_gauge.h"
#include "gauge_skeleton.h"
#include "module_imports.h"
#include "recording_sound.h"
#include "wave_bytes.h"

namespace {

using soundtest::recording;
using soundtest::take_calls;

// The host's operations record into the same list as the sound operations,
// so that the order of sound and event shows.
void note(const std::string &call)
{
    recording().calls.push_back(call);
}

const PANELS kRecordingPanels = {
    PANELS_VERSION,
    [](ELEMENT_HEADER *) { note("element_list_query"); },
    [](ELEMENT_HEADER *, PANEL_RESOURCES *) { note("element_list_install"); },
    [](ELEMENT_HEADER *) { note("element_list_initialize"); },
    [](ELEMENT_HEADER *) { note("element_list_update"); },
    [](ELEMENT_HEADER *, int32_t) { note("element_list_generate"); },
    [](ELEMENT_HEADER *) { note("element_list_plot"); },
    [](ELEMENT_HEADER *) { note("element_list_kill"); },
    [](MOUSERECT *, GAUGEHDR *, const PIXPOINT *) { note("mouse_list_install"); },
    [](MOUSERECT *, GAUGEHDR *) { note("mouse_list_register"); },
    [](MOUSERECT *, GAUGEHDR *) { note("mouse_list_unregister"); },
    [](MODULE_VAR *) { note("initialize_var"); },
    [](MODULE_VAR *) { note("lookup_var"); },
    [](uint32_t id, uint32_t value) {
        note("trigger_key_event " + std::to_string(id) + " " + std::to_string(value));
    },
};

class FlashlightGaugeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImportTable.panels.pointer = &kRecordingPanels;
        soundtest::reset_recording(folder.path().string());
        sound_operations = &soundtest::recording_sound_operations;
        click_sound = ClickSound{1, nullptr, nullptr, nullptr};
    }

    void TearDown() override
    {
        click_sound_release();
        sound_operations = &platform_sound_operations;
        ImportTable.panels.pointer = nullptr;
    }

    wavetest::ScratchFolder folder;
};

TEST_F(FlashlightGaugeTest, PictureOneOnlyWhileVariable364ReadsZero)
{
    const struct {
        double value;
        double picture;
    } rows[] = {
        {0.0, 1.0}, {-0.0, 1.0}, {1.0, 0.0}, {-1.0, 0.0}, {0.5, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0}, {INFINITY, 0.0}, {1e-300, 0.0},
    };
    for (const auto &row : rows) {
        flashlight_lamp.source.var.value = row.value;
        EXPECT_EQ(flashlight_icon_value(&flashlight_lamp), row.picture) << "variable 364 = " << row.value;
    }
    EXPECT_TRUE(take_calls().empty()) << "the value comes from the icon's own slot";
}

TEST_F(FlashlightGaugeTest, ClickPlaysTheSoundThenSendsTheEvent)
{
    wavetest::write_file(folder.path() / "Sound" / "Tavo6Click.wav",
                         wavetest::riff("WAVE", wavetest::chunk("fmt ", wavetest::pcm_format(1, 22050, 16, true)) +
                                                    wavetest::chunk("data", wavetest::samples16({1, 2, 3, 4}))));
    flashlight_gauge_callback(&gauge_header, GAUGE_SERVICE_INSTALLED, 0);
    take_calls();
    PIXPOINT point = {10, 10};
    EXPECT_EQ(flashlight_click(&point, MOUSE_LEFT_SINGLE), 1);
    const auto calls = take_calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1], "open_file " + folder.path().string() + "\\Sound\\Tavo6Click.wav 0x10000");
    EXPECT_EQ(calls[calls.size() - 2], "play 0 0 0x0");
    EXPECT_EQ(calls.back(), "trigger_key_event 66241 0");
}

TEST_F(FlashlightGaugeTest, ClickWithoutSoundStillSendsTheEvent)
{
    // Installed with no sound file: the first click switches the player off.
    flashlight_gauge_callback(&gauge_header, GAUGE_SERVICE_INSTALLED, 0);
    PIXPOINT point = {47, 21};
    for (int click = 0; click < 2; ++click) {
        take_calls();
        EXPECT_EQ(flashlight_click(&point, MOUSE_LEFT_SINGLE), 1);
        EXPECT_EQ(take_calls().back(), "trigger_key_event 66241 0") << "click " << click;
        EXPECT_EQ(click_sound.enabled, 0);
    }
    take_calls();
    EXPECT_EQ(flashlight_click(&point, MOUSE_LEFT_SINGLE), 1);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"trigger_key_event 66241 0"});
}

TEST_F(FlashlightGaugeTest, GaugeCallbackActsOnInstallAndKillOnly)
{
    flashlight_gauge_callback(&gauge_header, GAUGE_SERVICE_INSTALLED, 0);
    auto calls = take_calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "find_window FS98MAIN (any title)") << "service 2 sets the player up";
    const ClickSound ready = click_sound;

    for (int32_t service : {0, 1, 3, 4, 10, 11, 13, -1}) {
        flashlight_gauge_callback(&gauge_header, service, 12);
        EXPECT_TRUE(take_calls().empty()) << "service " << service;
        EXPECT_EQ(click_sound.sound_folder, ready.sound_folder);
        EXPECT_EQ(click_sound.device, ready.device);
    }

    flashlight_gauge_callback(&gauge_header, GAUGE_SERVICE_KILLED, 2);
    const std::vector<std::string> released = {"free 260", "release_device"};
    EXPECT_EQ(take_calls(), released) << "service 12 releases the player";
}

TEST_F(FlashlightGaugeTest, RoutinesLeaveTheMouseListToTheHost)
{
    gauge_header.install(nullptr);
    gauge_header.initialize();
    gauge_header.kill();
    const std::vector<std::string> expected = {"element_list_install", "element_list_initialize",
                                               "element_list_kill"};
    EXPECT_EQ(take_calls(), expected);
}

TEST_F(FlashlightGaugeTest, HeaderCarriesTheMouseListAndCallback)
{
    EXPECT_EQ(gauge_header.version, 700);
    EXPECT_STREQ(gauge_header.name, "Baterka");
    EXPECT_EQ(*gauge_header.element_list, &flashlight_housing.header);
    EXPECT_EQ(gauge_header.default_size.x, 100);
    EXPECT_EQ(gauge_header.default_size.y, 0);
    EXPECT_EQ(gauge_header.gauge_callback, flashlight_gauge_callback);
    ASSERT_EQ(gauge_header.mouse_list, flashlight_mouse_rects);

    const struct {
        int32_t type;
        PIXBOX box;
        int32_t cursor;
        int32_t help_id;
        uint32_t flags;
        bool has_callback;
    } rows[] = {
        {MOUSE_RECT_PARENT, {0, 0, 0, 0}, -1, 43850, 0, false},
        {MOUSE_RECT_CHILD, {0, 0, 48, 22}, 5, 0, 0x20000000u, true},
        {MOUSE_RECT_END_OF_PARENT, {0, 0, 0, 0}, -1, 0, 0, false},
        {MOUSE_RECT_END_OF_LIST, {0, 0, 0, 0}, 0, 0, 0, false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const MOUSERECT &rect = flashlight_mouse_rects[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(rect.type, rows[i].type);
        EXPECT_EQ(rect.box.x, rows[i].box.x);
        EXPECT_EQ(rect.box.y, rows[i].box.y);
        EXPECT_EQ(rect.box.width, rows[i].box.width);
        EXPECT_EQ(rect.box.height, rows[i].box.height);
        EXPECT_EQ(rect.cursor, rows[i].cursor);
        EXPECT_EQ(rect.help_id, rows[i].help_id);
        EXPECT_EQ(rect.mouse_flags, rows[i].flags);
        EXPECT_EQ(rect.callback != nullptr, rows[i].has_callback);
    }
    EXPECT_EQ(flashlight_mouse_rects[1].callback, flashlight_click);

    // The housing with the lamp icon over it.
    EXPECT_EQ(flashlight_housing.header.kind, ELEMENT_KIND_STATIC_IMAGE);
    EXPECT_EQ(flashlight_housing.header.bitmap_id, 0x2000);
    EXPECT_EQ(flashlight_housing.header.draw_flags, 1u);
    ASSERT_EQ(flashlight_housing.header.children[0], &flashlight_lamp.header);
    EXPECT_EQ(flashlight_housing.header.children[1], nullptr);
    EXPECT_EQ(flashlight_lamp.header.kind, ELEMENT_KIND_ICON);
    EXPECT_EQ(flashlight_lamp.header.bitmap_id, 0x1000);
    EXPECT_EQ(flashlight_lamp.header.draw_flags, 3u);
    EXPECT_EQ(flashlight_lamp.source.var.id, 364);
    EXPECT_EQ(flashlight_lamp.source.callback, flashlight_icon_value);
    EXPECT_EQ(flashlight_lamp.picture_count, 2);
    EXPECT_EQ(flashlight_lamp.bitmap_id_step, 1);
    EXPECT_EQ(flashlight_lamp.switch_mode, 3);
}

} // namespace
