// FLARM's traffic sentences: what the NMEA output writes reads back through
// the panel's own FLARM reader field for field (targets at known offsets
// within a metre, the track within a degree), and the reader takes what a
// FLARM sends and drops what no FLARM would.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flarm_sentences.h"
#include "flarm_writer.h"
#include "nmea_writer.h"

namespace {

using namespace panelhost;

// Sets only the motion and the id. Alarm level, id type and aircraft type keep FlarmTarget's
// defaults, which show up as 0, 2 and 1 in the exact sentence that closes the first test.
FlarmTarget target(double north, double east, double vertical, double track, double speed, double climb)
{
    FlarmTarget t;
    t.north_m = north;
    t.east_m = east;
    t.vertical_m = vertical;
    t.track_deg = track;
    t.ground_speed_ms = speed;
    t.climb_ms = climb;
    t.id = 0xDD8F12;
    return t;
}

TEST(FlarmSentences, TargetsReadBackWhereTheyWerePlaced)
{
    const FlarmTarget cases[] = {
        target(1000, 0, 0, 0, 30, 0),                // ahead, level, north
        target(-2500.4, 1200.6, -150.5, 359.6, 25, -1.44), // behind right, below; track wraps to 0
        target(0.3, -0.3, 0.49, 180.4, 0, 2.55),     // on top of us
        target(-32000, 32000, 3000, 90, 70, 10),     // far off
        target(15, -40, 5, kUnknown, kUnknown, kUnknown), // a target hiding its track
    };
    for (const FlarmTarget &placed : cases) {
        const std::string sentence = format_pflaa(placed);
        FlarmTarget read;
        ASSERT_TRUE(read_pflaa(sentence, read)) << sentence;
        EXPECT_NEAR(read.north_m, placed.north_m, 1.0) << sentence;
        EXPECT_NEAR(read.east_m, placed.east_m, 1.0) << sentence;
        EXPECT_NEAR(read.vertical_m, placed.vertical_m, 1.0) << sentence;
        // NaN fails every comparison, so a hidden track needs its own check. Ground speed is not
        // compared here; only the exact sentence below pins it.
        if (std::isnan(placed.track_deg)) {
            EXPECT_TRUE(std::isnan(read.track_deg)) << sentence;
        } else {
            // A track of 359.6 is written as 0, which is -359.6 by plain subtraction. The
            // remainder folds that to 0.4, inside the one degree allowed.
            const double off = std::remainder(read.track_deg - placed.track_deg, 360.0);
            EXPECT_LE(std::abs(off), 1.0) << sentence;
            EXPECT_GE(read.track_deg, 0) << sentence;
            EXPECT_LT(read.track_deg, 360) << sentence;
        }
        // Climb is sent with one decimal, so rounding moves it by up to 0.05; the extra 0.001
        // covers a tie such as 2.55.
        if (!std::isnan(placed.climb_ms)) {
            EXPECT_NEAR(read.climb_ms, placed.climb_ms, 0.051) << sentence;
        }
        EXPECT_EQ(read.id, placed.id) << sentence;
        EXPECT_EQ(read.aircraft_type, placed.aircraft_type) << sentence;
    }
    // Pins the rounding that the tolerances above would let through: -2500.4 becomes -2500, 1200.6
    // becomes 1201, -150.5 goes away from zero to -151, and 359.6 wraps to 0. The field between
    // track and speed stays empty.
    EXPECT_EQ(format_pflaa(target(-2500.4, 1200.6, -150.5, 359.6, 25, -1.44)),
              nmea_frame("PFLAA,0,-2500,1201,-151,2,DD8F12,0,,25,-1.4,1"));
}

TEST(FlarmSentences, StatusReadsBack)
{
    FlarmStatus quiet;
    quiet.received = 3;
    EXPECT_EQ(format_pflau(quiet), nmea_frame("PFLAU,3,1,2,1,0,,0,,"));
    FlarmStatus alarm = quiet;
    alarm.alarm_level = 2;
    alarm.alarm_type = 2;
    alarm.relative_bearing_deg = -30;
    alarm.relative_vertical_m = 45;
    alarm.relative_distance_m = 620;
    alarm.id = 0xDD8F12;
    for (const FlarmStatus &s : {quiet, alarm}) {
        FlarmStatus read;
        // A value neither status holds, so the comparison passes only if the reader really wrote
        // the field.
        read.received = 77;
        ASSERT_TRUE(read_pflau(format_pflau(s), read)) << format_pflau(s);
        EXPECT_EQ(read.received, s.received);
        EXPECT_EQ(read.alarm_level, s.alarm_level);
        EXPECT_EQ(read.alarm_type, s.alarm_type);
        EXPECT_EQ(read.id, s.id);
        // At level 0 the sentence leaves bearing and distance empty. They read back as NaN, which
        // never equals itself, so equality can be asked of the alarm only.
        if (s.alarm_level > 0) {
            EXPECT_EQ(read.relative_bearing_deg, s.relative_bearing_deg);
            EXPECT_EQ(read.relative_distance_m, s.relative_distance_m);
        } else {
            EXPECT_TRUE(std::isnan(read.relative_distance_m));
        }
    }
}

TEST(FlarmSentences, ReaderDropsWhatNoFlarmSends)
{
    const std::string good = "PFLAA,0,-1234,1234,220,2,DD8F12,180,,30,-1.4,1";
    // Most cases change one thing in the good sentence and frame it again with nmea_frame, so the
    // checksum matches and the refusal must come from the field itself. The checksum case instead
    // overwrites the two digits after the asterisk.
    const struct {
        std::string sentence;
        bool ok;
    } cases[] = {
        {nmea_frame(good), true},
        {nmea_frame(good + ",0,6,-60"), true},                            // a later FLARM's extra fields
        {nmea_frame("PFLAA,0,-1234,1234,220,2,DD8F12,,,,,1"), true},      // no track, speed or climb
        {nmea_frame(good).replace(nmea_frame(good).find('*') + 1, 2, "00"), false}, // checksum
        {"$" + good + "\r\n", false},                                     // no checksum at all
        {nmea_frame("PFLAA,4,-1234,1234,220,2,DD8F12,180,,30,-1.4,1"), false}, // alarm level 4
        {nmea_frame("PFLAA,0,-1234.5,1234,220,2,DD8F12,180,,30,-1.4,1"), false}, // half metres
        {nmea_frame("PFLAA,0,-1234,1234,220,2,DD8F123,180,,30,-1.4,1"), false}, // seven-digit id
        {nmea_frame("PFLAA,0,-1234,1234,220,2,XYZ,180,,30,-1.4,1"), false},     // id not hex
        {nmea_frame("PFLAA,0,-1234,1234,220,2,DD8F12,361,,30,-1.4,1"), false},  // track 361
        {nmea_frame("PFLAA,0,,1234,220,2,DD8F12,180,,30,-1.4,1"), false},       // no north
        {nmea_frame("PFLAA,0,-1234,1234,220,2,DD8F12,180,,30,-1.4"), false},    // one field short
        {nmea_frame("PFLAA,0,-1234,1234,nan,2,DD8F12,180,,30,-1.4,1"), false},
        {nmea_frame("PFLAA,0,-1e9,1234,220,2,DD8F12,180,,30,-1.4,1"), false},   // beyond any radio
        {nmea_frame("GPFLAA,0,-1234,1234,220,2,DD8F12,180,,30,-1.4,1"), false},
    };
    for (const auto &c : cases) {
        // North starts at 1, a value no case carries, so a reader that stores fields before it has
        // checked the whole sentence is caught below.
        FlarmTarget t = target(1, 2, 3, 4, 5, 6);
        EXPECT_EQ(read_pflaa(c.sentence, t), c.ok) << c.sentence;
        if (!c.ok) {
            EXPECT_EQ(t.north_m, 1) << "a rejected sentence changed the target: " << c.sentence;
        }
    }
    FlarmStatus s;
    EXPECT_TRUE(read_pflau(nmea_frame("PFLAU,2,1,2,1,1,-45,2,50,750,DD8F12"), s));
    EXPECT_EQ(s.relative_bearing_deg, -45);
    EXPECT_EQ(s.id, 0xDD8F12u);
    // Nine fields without an id are a valid length, as the quiet status above shows, so the
    // bearing and the GPS value cause these refusals. The last one has eight fields. The -45
    // checked afterwards must survive the -181.
    EXPECT_FALSE(read_pflau(nmea_frame("PFLAU,2,1,2,1,1,-181,2,50,750"), s)); // bearing
    EXPECT_FALSE(read_pflau(nmea_frame("PFLAU,2,1,3,1,1,-45,2,50,750"), s));  // GPS 3
    EXPECT_FALSE(read_pflau(nmea_frame("PFLAU,2,1,2,1,1,-45,2,50"), s));      // short
    EXPECT_EQ(s.relative_bearing_deg, -45);
}

} // namespace
