// The navigator through the real host, as a pilot uses it: power, the page
// walk, the list pages, a task, the close-to and arrival zone with the
// stopwatch, the recompute pacing and the status files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nav_script.h"
#include "run_panelhost.h"
#include "small_world.h"

namespace {

using testsupport::HostRun;
using testsupport::TempFolder;

struct Look {
    const char *label;
    const char *screen; // NavScreen::line()
};

class NavigatorScripts : public ::testing::Test {
protected:
    void SetUp() override { folder_.write("ROUTICA.dat", small_world::kFile); }

    // The unit switched on 10' south of Home (18.525 km), kilometres and
    // metres, 1000.4 m up, wind 270 degrees at 10 knots; two recomputes, so
    // that the track no longer counts from the module's zero position.
    static NavScript powered_south_of_home()
    {
        NavScript s;
        s.raw("clock 5000").var(335, 2).var(73, 1000.4).var(343, 10).var(344, 270);
        s.position(-10, 0).on().raw("frame").recompute();
        return s;
    }

    HostRun run(const NavScript &script)
    {
        HostRun result = testsupport::run_panelhost(script.text(), folder_);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        return result;
    }

    void expect_looks(const HostRun &result, const std::vector<Look> &looks)
    {
        const auto shown = screens(result);
        for (const Look &look : looks) {
            const auto found = shown.find(look.label);
            ASSERT_NE(found, shown.end()) << "no screen for " << look.label << "\n" << result.out;
            EXPECT_EQ(found->second.line(), look.screen) << look.label;
        }
    }

    TempFolder folder_;
};

constexpr const char *kBlankScreen = " |  | arrow 0 | labels 0000 | brg  | trk  | dist ";

TEST_F(NavigatorScripts, DistanceCellsShowInTheFrameThatWritesThem)
{
    // The distance callback of the whole-part cell also writes the point
    // cell, which comes before it in the list: one frame shows all three.
    NavScript s;
    s.raw("clock 5000").var(335, 2).position(-10, 0).on().raw("frame 1").raw("show routica_nav");
    const HostRun result = run(s);
    const auto lines = result.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "routica_nav 10 string \".\""), lines.end()) << result.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "routica_nav 11 string \" 18\""), lines.end()) << result.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "routica_nav 12 string \"5\""), lines.end()) << result.out;
}

TEST_F(NavigatorScripts, PowerOnAimsAtHomeAndPowerOffBlanksTheScreen)
{
    NavScript s;
    s.look("loaded");
    s.raw("clock 5000").var(335, 2).position(-10, 0).on().raw("frame").pause_and_look("on");
    s.on().look("off").raw("advance 600000").look("off ten minutes later");
    const HostRun result = run(s);
    expect_looks(result, {
        {"loaded", kBlankScreen},
        {"on", "Navigate to | Home         | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  18.5"},
        {"off", kBlankScreen},
        {"off ten minutes later", kBlankScreen},
    });
    // The status files are still written while the unit is off.
    const std::string max = folder_.read("ROUTICA.MAX");
    EXPECT_EQ(max.substr(0, 9), "0\n0100.0\n");
    EXPECT_EQ(std::count(max.begin(), max.end(), '\n'), 6);
    EXPECT_EQ(folder_.read("ROUTICA.TGT"), "0\n00000.00000000\n00000.00000000\nHome        \n");
}

// Standing on Home: every figure of the status files is a round number.
TEST_F(NavigatorScripts, StatusFilesDescribeTheTarget)
{
    NavScript s;
    s.raw("clock 5000").var(335, 2).position(0, 0).on().raw("frame").recompute().raw("frame");
    run(s);
    EXPECT_EQ(folder_.read("ROUTICA.MAX"),
              "1\n0100.0\n0000.000\n0000.000\n0000.000\n0000.000\nstopwatch uit");
    EXPECT_EQ(folder_.read("ROUTICA.TGT"), "1\n00000.00000000\n00000.00000000\nHome        \n");
}

// Every page and view, reached with the buttons from page 20, ending with
// the start of task A.
TEST_F(NavigatorScripts, EveryPageReadsAsItsTableSays)
{
    NavScript s = powered_south_of_home();
    s.pause_and_look("20 status");
    s.down().pause_and_look("20 elevation");
    s.down().pause_and_look("20 comment");
    s.down().left().pause_and_look("19");
    s.left().pause_and_look("18 latitude");
    s.down().pause_and_look("18 longitude");
    s.down().pause_and_look("18 altitude");
    s.left().pause_and_look("17");
    s.right(4).pause_and_look("21");
    s.right().pause_and_look("22");
    s.right().pause_and_look("23");
    s.down().pause_and_look("23 second name");
    s.right().pause_and_look("24");
    s.right().pause_and_look("25");
    s.right().pause_and_look("26");
    s.go().pause_and_look("26 task A");
    s.right().pause_and_look("26 turn point 0");
    s.right().pause_and_look("26 turn point 1");
    s.go().pause_and_look("27 no");
    s.down().pause_and_look("27 yes");
    s.go().pause_and_look("28 no");
    s.down().pause_and_look("28 yes");
    s.go().pause_and_look("20 on task");
    expect_looks(run(s), {
        {"20 status", "Navigate to | Home         | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  18.5"},
        {"20 elevation", "Elev  100M   | Home         | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  18.5"},
        {"20 comment", "Airfield     | Home         | arrow 5 | labels 2111 | brg 000 | trk 000 | dist  18.5"},
        {"19", "Wind 270  19 | Home         | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  18.5"},
        {"18 latitude", "Latitude |   0:10.00 S | arrow 0 | labels 1111 | brg  | trk  | dist "},
        {"18 longitude", "Longitude |   0:00.00 E | arrow 0 | labels 1111 | brg  | trk  | dist "},
        {"18 altitude", "Altitude |      1000 m | arrow 0 | labels 1111 | brg  | trk  | dist "},
        {"17", "ROUTICA Task | oct 10, 2000 | arrow 0 | labels 1111 | brg  | trk  | dist "},
        {"21", "Last Point | Alpha        | arrow 0 | labels 1111 | brg 000 | trk  | dist  29.6"},
        {"22", "Task TP:  -- | No Selection | arrow 0 | labels 1111 | brg  | trk  | dist "},
        {"23", "TP: Alphabet | Alpha        | arrow 0 | labels 1111 | brg 000 | trk  | dist  29.6"},
        {"23 second name", "TP: Alphabet | Bravo        | arrow 0 | labels 1111 | brg 050 | trk  | dist  29.0"},
        {"24", "TP: Distance | Charlie      | arrow 0 | labels 1111 | brg 000 | trk  | dist  13.0"},
        {"25", "Landpoints | Charlie      | arrow 0 | labels 1111 | brg 000 | trk  | dist  13.0"},
        {"26", "   Task      |  Selection   | arrow 0 | labels 1111 | brg  | trk  | dist "},
        {"26 task A", "Select Task  |      A | arrow 0 | labels 1111 | brg  | trk  | dist   0.0"},
        {"26 turn point 0", "Turnpoint A0 | Alpha        | arrow 0 | labels 1111 | brg  | trk  | dist   0.0"},
        {"26 turn point 1", "Turnpoint A1 | Charlie      | arrow 0 | labels 1111 | brg  | trk  | dist   5.6"},
        {"27 no", "   Task A | Declare? No  | arrow 0 | labels 1111 | brg  | trk  | dist   5.6"},
        {"27 yes", "   Task A | Declare? Yes | arrow 0 | labels 1111 | brg  | trk  | dist   5.6"},
        {"28 no", "   Task A | Start? No | arrow 0 | labels 1111 | brg  | trk  | dist   5.6"},
        {"28 yes", "   Task A | Start? Yes | arrow 0 | labels 1111 | brg  | trk  | dist   5.6"},
        {"20 on task", "On Task TP:0 | Alpha        | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  29.6"},
    });
}

// Flying task A: page 22 previews the next turn point, GO advances to it,
// and after the last one the task ends with the target kept.
TEST_F(NavigatorScripts, TaskIsFlownTurnPointByTurnPoint)
{
    NavScript s = powered_south_of_home();
    s.right(6).go().go().down().go().down().go().pause_and_look("started");
    s.right(2).pause_and_look("preview 1");
    s.right().left().pause_and_look("preview 1 again");
    s.go().pause_and_look("flying to 1");
    s.right(2).go().pause_and_look("flying to 2");
    s.right(2).go().pause_and_look("flying to 3");
    s.right(2).pause_and_look("after the last");
    s.go().pause_and_look("ended");
    expect_looks(run(s), {
        {"started", "On Task TP:0 | Alpha        | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  29.6"},
        {"preview 1", "Task TP:  A1 | Charlie      | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  13.0"},
        {"preview 1 again", "Task TP:  A1 | Charlie      | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  13.0"},
        {"flying to 1", "On Task TP:1 | Charlie      | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  13.0"},
        {"flying to 2", "On Task TP:2 | Bravo        | arrow 9 | labels 1111 | brg 050 | trk 000 | dist  29.0"},
        {"flying to 3", "On Task TP:3 | Delta        | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  19.5"},
        {"after the last", "Task TP:  -- | Task Ended | arrow 0 | labels 1111 | brg  | trk  | dist "},
        {"ended", "Navigate to | Delta        | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  19.5"},
    });
}

// Up and down repeat while held and stop at the ends of the lists; the
// other buttons act once per click; clicks beside the buttons do nothing.
TEST_F(NavigatorScripts, ListPagesStopAtTheirEnds)
{
    NavScript s = powered_south_of_home();
    s.right(3).raw("hold routica_nav 194 284 5").pause_and_look("23 held down");
    s.go().pause_and_look("aiming at the last name");
    s.right(4).raw("hold routica_nav 194 284 5").pause_and_look("24 held down");
    s.raw("hold routica_nav 119 284 5").pause_and_look("24 held up");
    s.raw("hold routica_nav 274 284 5").raw("hold routica_nav 194 284 5").pause_and_look("25 held down");
    s.click(92, 31).click(108, 15).click(123, 31).click(108, 46).click(0, 0).pause_and_look("clicks beside");
    s.go().pause_and_look("aiming at the last landable point");
    expect_looks(run(s), {
        {"23 held down", "TP: Alphabet | Charlie      | arrow 0 | labels 1111 | brg 000 | trk  | dist  13.0"},
        {"aiming at the last name", "Navigate to | Charlie      | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  13.0"},
        {"24 held down", "TP: Distance | Alpha        | arrow 0 | labels 1111 | brg 000 | trk  | dist  29.6"},
        {"24 held up", "TP: Distance | Charlie      | arrow 0 | labels 1111 | brg 000 | trk  | dist  13.0"},
        {"25 held down", "Landpoints | Delta        | arrow 0 | labels 1111 | brg 000 | trk  | dist  19.5"},
        {"clicks beside", "Landpoints | Delta        | arrow 0 | labels 1111 | brg 000 | trk  | dist  19.5"},
        {"aiming at the last landable point", "Navigate to | Delta        | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  19.5"},
    });
}

struct ZoneStep {
    double km_south; // < 0: generate the gauge
    const char *title;
    const char *stopwatch; // last line of "ROUTICA.MAX" after this step, or nullptr
};

// Approaching Home from the south: the titles at the limits, and the
// stopwatch that a close-to -> arrival passage starts, the next one stops,
// and only a new generate re-arms.
TEST_F(NavigatorScripts, CloseToArrivalAndTheStopwatch)
{
    const ZoneStep steps[] = {
        {2.01, "Navigate to", nullptr}, {1.99, "Close To", nullptr},   {0.51, "Close To", nullptr},
        {0.49, "Arrival!", "stopwatch aan"}, {3.0, "Navigate to", nullptr}, {1.5, "Close To", nullptr},
        {0.3, "Arrival!", "stopwatch uit"},  {1.5, "Close To", nullptr},    {0.3, "Arrival!", "stopwatch uit"},
        {-1, nullptr, nullptr},              {1.5, "Close To", nullptr},    {0.3, "Arrival!", "stopwatch aan"},
    };
    NavScript s = powered_south_of_home();
    int number = 0;
    for (const ZoneStep &step : steps) {
        ++number;
        if (step.km_south < 0) {
            s.raw("generate routica_nav");
            continue;
        }
        s.position(-step.km_south / 1.8525, 0).pause_and_look(std::to_string(number));
        const auto shown = screens(run(s));
        ASSERT_TRUE(shown.contains(std::to_string(number)));
        EXPECT_EQ(shown.at(std::to_string(number)).title, step.title) << step.km_south << " km";
        if (step.stopwatch != nullptr) {
            const std::string max = folder_.read("ROUTICA.MAX");
            EXPECT_TRUE(max.ends_with(step.stopwatch)) << "step " << number << ":\n" << max;
        }
    }
}

// The figures follow the aircraft every 2 whole seconds of the panel clock.
TEST_F(NavigatorScripts, RecomputeWaitsForTwoWholeSeconds)
{
    NavScript s = powered_south_of_home();
    s.position(-2, 0).raw("advance 1999").raw("frame").look("after 1999 ms");
    s.raw("advance 1").raw("frame").look("after 2000 ms");
    expect_looks(run(s), {
        {"after 1999 ms", "Navigate to | Home         | arrow 5 | labels 1111 | brg 000 | trk 000 | dist  18.5"},
        {"after 2000 ms", "Navigate to | Home         | arrow 5 | labels 1111 | brg 000 | trk 000 | dist   3.7"},
    });
}

// Page 20's comment view shows V and the ground speed in km/h, three digits.
TEST_F(NavigatorScripts, SpeedViewShowsTheGroundSpeed)
{
    NavScript s = powered_south_of_home();
    s.up().position(-9.99, 0).pause_and_look("33 km/h");          // 18.525 m in 2 s
    s.position(-8.99, 0).pause_and_look("3334 km/h");             // 1.8525 km in 2 s
    s.position(-8.99, 0).pause_and_look("standing");
    expect_looks(run(s), {
        {"33 km/h", "Airfield     | Home         | arrow 5 | labels 2111 | brg 033 | trk 000 | dist  18.5"},
        {"3334 km/h", "Airfield     | Home         | arrow 5 | labels 2111 | brg 333 | trk 000 | dist  16.7"},
        {"standing", "Airfield     | Home         | arrow 5 | labels 2111 | brg 000 | trk 000 | dist  16.7"},
    });
}

} // namespace
