// The command line as a user types it: typos get the nearest name, a
// missing value names its option, the help reads plainly, every command
// that flies takes every source; --task and the waypoint file's checks;
// and the panel's own "NO DATA" flag when a feed falls silent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo_cut.h"
#include "image.h"
#include "run_panelhost.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HostRun;
using testsupport::TempFolder;



TEST(CommandLine, TyposAndMissingValuesAreNamed)
{
    TempFolder folder;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"run", "f.igc", "--waypoint", "x.cup"}, "there is no option --waypoint; did you mean --waypoints?"},
        {{"rn", "f.igc"}, "'rn' is no command; did you mean 'run'?"},
        {{"scirpt", "s"}, "did you mean 'script'?"},
        {{"run", "--fsp", "3"}, "did you mean --fps?"},
        {{"run", "f.igc", "--widnow"}, "did you mean --window?"},
        {{"run", "f.igc", "--out"}, "--out needs a value"},
        {{"run", "f.igc", "--waypoints", "--home", "X"}, "--waypoints needs a value"},
    };
    for (const Case &c : cases) {
        const HostRun run = testsupport::run_panelhost(c.args, folder.path());
        EXPECT_EQ(run.exit_code, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("required TEXT missing"), std::string::npos) << run.err;
    }
    // Nothing near enough: the parser's own words.
    const HostRun far = testsupport::run_panelhost({"run", "--completely-else"}, folder.path());
    EXPECT_EQ(far.exit_code, 2);
    EXPECT_EQ(far.err.find("did you mean"), std::string::npos) << far.err;
    EXPECT_NE(far.err.find("--completely-else"), std::string::npos) << far.err;
}

TEST(CommandLine, HelpShowsTheProgramsNameAndPlainFlags)
{
    TempFolder folder;
    for (const std::vector<std::string> &args : {std::vector<std::string>{"--help"},
                                                 std::vector<std::string>{"run", "--help"},
                                                 std::vector<std::string>{"script", "--help"}}) {
        const HostRun help = testsupport::run_panelhost(args, folder.path());
        EXPECT_EQ(help.exit_code, 0);
        EXPECT_NE(help.out.find("Usage: panelhost"), std::string::npos) << help.out;
        EXPECT_EQ(help.out.find(PANELHOST_BINARY), std::string::npos) << "no build path: " << help.out;
        EXPECT_EQ(help.out.find(fs::path(PANELHOST_BINARY).parent_path().string()), std::string::npos) << help.out;
        EXPECT_EQ(help.out.find("{false}"), std::string::npos) << help.out;
        EXPECT_EQ(help.out.find("{true}"), std::string::npos) << help.out;
    }
}

// `script` takes the sources `run` does.
TEST(CommandLine, ScriptTakesEverySource)
{
    TempFolder folder;
    const HostRun help = testsupport::run_panelhost({"script", "--help"}, folder.path());
    for (const char *source : {"--fgfs", "--nmea", "--xplane", "--condor", "--condor-udp", "--gpsd"})
        EXPECT_NE(help.out.find(source), std::string::npos) << source;
    folder.write("s.script", "feeds\n");
    const HostRun fed = testsupport::run_panelhost({"script", "s.script", "--fgfs", "127.0.0.1:0"}, folder.path());
    EXPECT_EQ(fed.exit_code, 0) << fed.err;
    EXPECT_NE(fed.out.find("feed fgfs"), std::string::npos) << fed.out;
}

// After --stall seconds without data the panel itself says so, in a
// picture as in the window and on served pages (they all show the panel
// the host composes); before then it does not.
TEST(CommandLine, AStalledFeedRaisesTheNoDataFlag)
{
    TempFolder folder;
    folder.write("s.script", "panel " + std::string(PANEL_DEFAULT_LAYOUT) + "\nwait 1\npicture panel.png\n");
    const HostRun stalled =
        testsupport::run_panelhost({"script", "s.script", "--fgfs", "127.0.0.1:0", "--stall", "0.2"}, folder.path());
    ASSERT_EQ(stalled.exit_code, 0) << stalled.err;
    const windowtest::Image flagged = windowtest::read_png_file((folder.path() / "panel.png").string());
    const HostRun fresh =
        testsupport::run_panelhost({"script", "s.script", "--fgfs", "127.0.0.1:0", "--stall", "30"}, folder.path());
    ASSERT_EQ(fresh.exit_code, 0) << fresh.err;
    const windowtest::Image clear = windowtest::read_png_file((folder.path() / "panel.png").string());
    ASSERT_EQ(flagged.width, clear.width);
    // The flag's red box at the centre, its white letters, its black frame.
    int red = 0, white = 0;
    for (int y = flagged.height / 2 - 20; y < flagged.height / 2 + 20; ++y)
        for (int x = flagged.width / 2 - 90; x < flagged.width / 2 + 90; ++x) {
            red += flagged.at(x, y) == 0xC81E1Eu;
            white += flagged.at(x, y) == 0xFFFFFFu;
        }
    EXPECT_GT(red, 2000);
    EXPECT_GT(white, 500);
    EXPECT_GT(windowtest::count_differences(flagged, clear), 5000);
    // Away from the flag the panel is the same.
    EXPECT_EQ(windowtest::count_differences(flagged, clear, 0, 0, flagged.width, flagged.height / 2 - 40), 0);
}

const char *const kTwoTasks = "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
                              "\"Wasserkuppe, Rhoen\",WASSER,DE,5029.950N,00957.200E,950m,4,,,,\n"
                              "Fulda,FULDA,DE,5033.050N,00940.350E,261m,1,,,,\n"
                              "Huenfeld,HUENF,DE,5040.300N,00946.100E,281m,1,,,,\n"
                              "-----Related Tasks-----\n"
                              "\"Short\",WASSER,WASSER,FULDA,WASSER,WASSER\n"
                              "\"Rhoen triangle\",WASSER,WASSER,FULDA,HUENF,WASSER,WASSER\n";

TEST(CommandLine, TaskChoicesThatCannotBeFlown)
{
    TempFolder folder;
    folder.write("short.igc", demo_cut(20));
    folder.write("two.cup", kTwoTasks);
    folder.write("s.script", "fly 1\n");
    struct Case {
        std::vector<std::string> more;
        std::string message;
    } cases[] = {
        {{"--task", "C"}, "two.cup: --task 'C' names no task of it; its tasks: A, B (A 'Short', B 'Rhoen triangle')"},
        {{"--task", "Rhoen"}, "--task 'Rhoen' names no task"},
        {{"--task", "A", "--script", "s.script"}, "give --task or --script, not both"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"run", "short.igc", "--waypoints", "two.cup", "--out", "o"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const HostRun run = testsupport::run_panelhost(args, folder.path());
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(folder.path() / "o"));
    }
}

// A waypoint file of another continent: said before the flight.
TEST(CommandLine, WaypointsFarFromTheFlightAreWarnedOf)
{
    TempFolder folder;
    folder.write("short.igc", demo_cut(20));
    folder.write("near.cup", kTwoTasks);
    folder.write("australia.cup", "name,code,country,lat,lon,elev,style\n"
                                  "Benalla,BEN,AU,3633.000S,14600.000E,175m,5\n"
                                  "Tocumwal,TOC,AU,3549.000S,14536.000E,110m,5\n");
    const HostRun far = testsupport::run_panelhost(
        {"run", "short.igc", "--waypoints", "australia.cup", "--out", "far"}, folder.path());
    EXPECT_EQ(far.exit_code, 0) << far.err;
    EXPECT_NE(far.err.find("australia.cup: no waypoint within 500 km of the flight's first fix"), std::string::npos)
        << far.err;
    const HostRun near = testsupport::run_panelhost(
        {"run", "short.igc", "--waypoints", "near.cup", "--out", "near"}, folder.path());
    EXPECT_EQ(near.exit_code, 0) << near.err;
    EXPECT_EQ(near.err.find("within 500 km"), std::string::npos) << near.err;
    // --home with the navigator's own file: moved, or refused as with a CUP.
    folder.write("own.dat", "001,50:29.950N,009:57.200E,901M,HLT,Wasserkuppe,\n"
                            "002,50:33.050N,009:40.350E,261M,T,Fulda,\n");
    const HostRun home = testsupport::run_panelhost(
        {"run", "short.igc", "--waypoints", "own.dat", "--home", "fulda", "--out", "home"}, folder.path());
    EXPECT_EQ(home.exit_code, 0) << home.err;
    EXPECT_NE(folder.read("home/ROUTICA.dat").find("261M,HT,Fulda"), std::string::npos);
    const HostRun nowhere = testsupport::run_panelhost(
        {"run", "short.igc", "--waypoints", "own.dat", "--home", "Nowhere", "--out", "nowhere"}, folder.path());
    EXPECT_EQ(nowhere.exit_code, 2);
    EXPECT_NE(nowhere.err.find("own.dat: --home 'Nowhere' names no waypoint in it"), std::string::npos)
        << nowhere.err;
}

} // namespace
