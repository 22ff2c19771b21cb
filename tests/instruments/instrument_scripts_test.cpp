// The three instruments through the real host, as a user scripts them.
#include <gtest/gtest.h>

#include <sstream>

#include "run_panelhost.h"

using testsupport::run_panelhost;

namespace {

// The value printed for one element by `show` after the script's frames.
std::string shown(const testsupport::HostRun &run, const std::string &prefix)
{
    for (const std::string &line : run.lines())
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    return "<no line " + prefix + ">";
}

struct VarioRow {
    const char *value;
    const char *rotation;
};

TEST(Variometer, NeedleFollowsTheNonLinearScale)
{
    const VarioRow rows[] = {
        {"0", "0"},       {"128", "-10.5"}, {"256", "-21"},  {"512", "-42"},   {"640", "-50.5"},
        {"768", "-59"},   {"1024", "-76"},  {"1280", "-93"}, {"1536", "-110"}, {"5000", "-110"},
        {"-512", "42"},   {"-1536", "110"}, {"-5000", "109.999999983"},
        {"-256", "21"},   {"-1024", "76"},  {"inf", "-110"}, {"-inf", "109.999999983"},
        {"nan", "0"}, // a vertical speed that is not a number leaves the needle on zero
    };
    std::ostringstream script;
    script << "load w27_vario\n";
    for (const VarioRow &r : rows)
        script << "var 65 " << r.value << "\nframe\nshow w27_vario\n";
    const auto run = run_panelhost(script.str());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> rotations;
    for (const std::string &line : run.lines())
        if (line.rfind("w27_vario 1 sprite 0 0 ", 0) == 0)
            rotations.push_back(line.substr(23));
    ASSERT_EQ(rotations.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(rotations[i], rows[i].rotation) << "host variable 65 = " << rows[i].value;
}

TEST(Variometer, ShowsItsThreeElementsInListOrder)
{
    const auto run = run_panelhost("load w27_vario\nvar 65 256\nframe\nshow w27_vario\n");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "w27_vario 0 static\nw27_vario 1 sprite 0 0 -21\nw27_vario 2 static\n");
}

struct TurnRow {
    const char *turn_rate;
    const char *settled;
};

TEST(TurnIndicator, NeedleSettlesOnTheLargestWholeDegreeNotAboveTheTarget)
{
    const TurnRow rows[] = {
        {"0", "0"},     {"-360", "18"}, {"-800", "40"},  {"-1000", "40"}, {"1000", "-40"},
        {"-250", "12"}, {"250", "-13"}, {"-6", "0"},     {"6", "-1"},
        {"nan", "0"}, // a turn rate that is not a number holds the needle
    };
    for (const TurnRow &r : rows) {
        const auto run = run_panelhost(std::string("load w27_turn\nvar 70 ") + r.turn_rate +
                                       "\nframe 60\nshow w27_turn\n");
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(shown(run, "w27_turn 1 sprite 0 0 "), r.settled) << "host variable 70 = " << r.turn_rate;
    }
}

TEST(TurnIndicator, NeedleMovesOneDegreePerUpdate)
{
    // 18 degrees are reached after exactly 18 updates; a jump of the target
    // from -50 to +50 still moves the needle one degree at a time.
    const auto run = run_panelhost("load w27_turn\nvar 70 -360\nframe 17\nshow w27_turn\nframe\nshow w27_turn\n"
                                   "var 70 1000\nframe 58\nshow w27_turn\n"
                                   "var 70 -1000\nframe\nshow w27_turn\nframe\nshow w27_turn\n");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> angles;
    for (const std::string &line : run.lines())
        if (line.rfind("w27_turn 1 sprite 0 0 ", 0) == 0)
            angles.push_back(line.substr(22));
    EXPECT_EQ(angles, (std::vector<std::string>{"17", "18", "-40", "-39", "-38"}));
}

TEST(TurnIndicator, ReturnsToCentreWhileVariable364ReadsZero)
{
    const auto run = run_panelhost("load w27_turn\nvar 70 -1000\nframe 40\nshow w27_turn\n"
                                   "var 364 0\nframe 39\nshow w27_turn\nframe\nshow w27_turn\nframe 5\nshow w27_turn\n"
                                   "var 364 0.5\nframe 3\nshow w27_turn\n"
                                   "var 364 -1\nframe 2\nshow w27_turn\n");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> angles;
    for (const std::string &line : run.lines())
        if (line.rfind("w27_turn 1 sprite 0 0 ", 0) == 0)
            angles.push_back(line.substr(22));
    EXPECT_EQ(angles, (std::vector<std::string>{"40", "1", "0", "0", "3", "5"}));
}

TEST(TurnIndicator, KillAndInstallKeepTheNeedleWhereItWas)
{
    const auto run = run_panelhost("load w27_turn\nvar 70 -360\nframe 18\nkill w27_turn\ninstall w27_turn\n"
                                   "var 70 0\nframe\nshow w27_turn\n");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(shown(run, "w27_turn 1 sprite 0 0 "), "17");
}

TEST(TurnIndicator, BallFollowsSlipWithoutLimit)
{
    const struct {
        const char *slip;
        const char *offsets;
    } rows[] = {{"0", "0 0"}, {"100", "66.4 -4"}, {"-100", "-66.4 -4"}, {"200", "132.8 -8"}, {"nan", "nan nan"}};
    for (const auto &r : rows) {
        const auto run = run_panelhost(std::string("load w27_turn\nvar 69 ") + r.slip + "\nframe\nshow w27_turn\n");
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(shown(run, "w27_turn 2 slider "), r.offsets) << "host variable 69 = " << r.slip;
    }
}

TEST(AirspeedIndicator, KnotsBecomeLimitedKilometresPerHour)
{
    const struct {
        const char *knots;
        const char *kmh;
    } rows[] = {{"0", "0"},     {"-5", "0"},   {"100", "185.318339844"}, {"250", "400"},
                {"300", "400"}, {"nan", "0"},  {"inf", "400"},           {"-inf", "0"}};
    std::ostringstream script;
    script << "load w27_airspeed\n";
    for (const auto &r : rows)
        script << "var 61 " << r.knots << "\nframe\nshow w27_airspeed\n";
    const auto run = run_panelhost(script.str());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> speeds;
    for (const std::string &line : run.lines())
        if (line.rfind("w27_airspeed 1 needle ", 0) == 0)
            speeds.push_back(line.substr(22));
    ASSERT_EQ(speeds.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(speeds[i], rows[i].kmh) << "host variable 61 = " << rows[i].knots;
}

} // namespace
