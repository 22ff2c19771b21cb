// The IGC replay as a flight source: through the fixes, smooth between
// them, held after the last one.
#include "igc_replay.h"
#include "sim_variables.h"
#include "state_mapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

namespace {

using namespace panelhost;

const std::string kData = SOURCES_TEST_DATA_DIR;

IgcReplay replay_of(const std::string &text)
{
    std::ostringstream warnings;
    return IgcReplay(parse_igc(text, "t.igc", warnings));
}

TEST(IgcReplay, PassesThroughEachFixAndHoldsTheLast)
{
    // North at 0.1'/4 s (46 m/s), then turning east; a V fix at the end.
    IgcReplay r = replay_of("B1000005100000N00600000EA0100001000\n"
                            "B1000045100100N00600000EA0100001010\n"
                            "B1000085100200N00600000EA0100001020\n"
                            "B1000125100250N00600100EA0100001030\n"
                            "B1000165100250N00600200EV0000000000\n");
    EXPECT_FALSE(r.state_at(-1).has_value());
    EXPECT_DOUBLE_EQ(r.duration_s(), 16);
    const double fix_lat[] = {0, 0.1, 0.2, 0.25, 0.25};
    for (int i = 0; i < 5; ++i) {
        const auto s = r.state_at(4.0 * i);
        ASSERT_TRUE(s.has_value());
        EXPECT_NEAR(s->latitude_deg, 51 + fix_lat[i] / 60, 1e-9) << i;
    }
    // Flying north at first: track 0, ground speed 0.1' in 4 s.
    const auto early = r.state_at(2);
    EXPECT_NEAR(early->track_deg, 0, 2);
    EXPECT_NEAR(early->ground_speed_ms, 0.1 * 1852 / 4, 3);
    EXPECT_NEAR(early->altitude_m, 1005, 0.5);
    // The V fix has no altitude: the last valid one holds.
    EXPECT_DOUBLE_EQ(r.state_at(15)->altitude_m, 1030);
    const auto after = r.state_at(100);
    EXPECT_NEAR(after->longitude_deg, 6 + 0.2 / 60, 1e-9);
    EXPECT_DOUBLE_EQ(after->altitude_m, 1030);
    EXPECT_NEAR(after->track_deg, 90, 1);
}

TEST(IgcReplay, NoLatitudeBeyondThePole)
{
    // Flying up to the North Pole and stopping there: the curve through the
    // fixes would overshoot 90 degrees between the last two.
    IgcReplay r = replay_of("B1000008958000N00600000EA0100001000\n"
                            "B1000048959000N00600000EA0100001000\n"
                            "B1000089000000N00600000EA0100001000\n"
                            "B1000129000000N00600000EA0100001000\n");
    for (double t = 0; t <= 12; t += 0.25) {
        const auto s = r.state_at(t);
        ASSERT_TRUE(s.has_value());
        EXPECT_LE(s->latitude_deg, 90.0) << "t " << t;
        EXPECT_TRUE(std::isfinite(s->longitude_deg)) << "t " << t;
    }
}

TEST(IgcReplay, RealFlightMovesSmoothly)
{
    if (!std::filesystem::exists(kData + "/apf-bug554.igc"))
        GTEST_SKIP() << "real data not found in " << kData;
    std::ostringstream warnings;
    IgcReplay r(read_igc(kData + "/apf-bug554.igc", warnings));
    // At 18 frames a second no step is longer than a fast glider flies in
    // a frame, and the speed never jumps at a fix.
    auto prev = *r.state_at(0);
    int frames = 0;
    for (double t = 1 / 18.0; t < r.duration_s(); t += 1 / 18.0, ++frames) {
        const auto s = *r.state_at(t);
        const double step_m = std::hypot((s.latitude_deg - prev.latitude_deg) * 111120,
                                         (s.longitude_deg - prev.longitude_deg) * 111120 * 0.63);
        ASSERT_LT(step_m, 90.0 / 18) << "t " << t;
        ASSERT_LT(std::fabs(s.ground_speed_ms - prev.ground_speed_ms), 2.0) << "t " << t;
        prev = s;
    }
    EXPECT_GT(frames, 180000);
}

// The whole real flight at 18 frames a second through the mapper: what
// the instruments are fed stays within what a glider flies, and the
// circling gives a wind.
TEST(IgcReplay, RealFlightFeedsWhatAGliderFlies)
{
    if (!std::filesystem::exists(kData + "/apf-bug554.igc"))
        GTEST_SKIP() << "real data not found in " << kData;
    std::ostringstream warnings;
    IgcReplay r(read_igc(kData + "/apf-bug554.igc", warnings));
    StateMapper mapper;
    HostVariables vars;
    int frames = 0, circling = 0, climbing = 0, estimated = 0;
    double max_kt = 0, max_vario = 0, max_turn = 0, max_wind = 0;
    for (double t = 0; t < r.duration_s(); t += 1 / 18.0, ++frames) {
        mapper.apply(*r.state_at(t), t, vars);
        const double kt = get_variable(vars, sim::airspeed), vario = get_variable(vars, sim::vertical_speed);
        const double turn = get_variable(vars, sim::turn_rate);
        max_kt = std::max(max_kt, kt);
        // The winch launch in the first two minutes climbs at over 20 m/s;
        // later pull-ups from speed reach 12 m/s for a few seconds.
        if (t > 120)
            max_vario = std::max(max_vario, std::fabs(vario));
        max_turn = std::max(max_turn, std::fabs(turn));
        circling += std::fabs(turn) > 8;
        climbing += vario > 1;
        if (mapper.derived().wind_estimated) {
            ++estimated;
            max_wind = std::max(max_wind, get_variable(vars, sim::wind_speed));
        }
    }
    EXPECT_LT(max_kt, 140);
    EXPECT_LT(max_vario, 15);
    EXPECT_LT(max_turn, 40);
    EXPECT_GT(circling, frames / 20);
    EXPECT_GT(climbing, frames / 20);
    EXPECT_GT(estimated, frames / 2);
    EXPECT_LT(max_wind, 30);
}

} // namespace
