// gauge_fixture.h - a fresh navigator gauge, installed on a fake host, in a
// temporary folder that holds the small test world as "ROUTICA.dat".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fake_panel.h"
#include "panel_abi.h"
#include "temp_folder.h"

using testsupport::WorkingFolder;

class GaugeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces "ROUTICA.dat" (read at the next power-on).
    void write_database(const std::string &text) { folder_.write("ROUTICA.dat", text); }

    // The own position in minutes of arc, north and east positive, as host
    // variables 71 and 72.
    void set_position(double latitude_min, double longitude_min);

    // One panel frame at the current clock; and one after moving the clock.
    void frame();
    void frame_after_ms(uint64_t ms);

    // Buttons, as the host calls them for a click.
    void press(int32_t (*button)(PIXPOINT *, uint32_t), int times = 1);

    // What the host buffer of a string element holds.
    static std::string shown(const ELEMENT_STRING &element);

    WorkingFolder folder_;
    FakePanel panel_;
    uint64_t clock_ms_ = 0;
};
