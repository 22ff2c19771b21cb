// The script language's errors and printing, through the real host.
#include <gtest/gtest.h>

#include "run_panelhost.h"

using testsupport::run_panelhost;

namespace {

struct BadScript {
    const char *script;
    const char *message; // after "script.txt:LINE: "
    int line;
};

TEST(ScriptErrors, StopTheScriptWithFileLineAndStatus2)
{
    const BadScript rows[] = {
        {"frobnicate\n", "unknown command 'frobnicate'", 1},
        {"# comment\n\n   \nload\n", "missing argument; usage: load NAME", 4},
        {"load w27_vario w27_turn\n", "too many arguments; usage: load NAME", 1},
        {"var 65\n", "missing argument; usage: var ID VALUE", 1},
        {"var x 1\n", "variable id 'x' is not an integer", 1},
        {"var 65 1.2.3\n", "value '1.2.3' is not a decimal number, nan, inf or -inf", 1},
        {"var 65 0x10\n", "value '0x10' is not a decimal number, nan, inf or -inf", 1},
        {"var 65 infinity\n", "value 'infinity' is not a decimal number, nan, inf or -inf", 1},
        {"var 99999999999 1\n", "variable id '99999999999' is out of range (-2147483648 to 2147483647)", 1},
        {"clock -5\n", "clock '-5' is out of range (0 to 9223372036854775807)", 1},
        {"advance 1.5\n", "advance '1.5' is not an integer", 1},
        {"clock 9223372036854775800\nadvance 100\n", "advance takes the clock past 9223372036854775807 ms", 2},
        {"frame two\n", "frame count 'two' is not an integer", 1},
        {"speed 512\n", "speed '512' is not a number from 0.25 to 256", 1},
        {"speed 0.1\n", "speed '0.1' is not a number from 0.25 to 256", 1},
        {"pause\nresume now\n", "too many arguments; usage: resume", 2},
        {"show w27_vario\n", "gauge 'w27_vario' is not loaded", 1},
        {"load w27_turn\nclick w27_vario 1 2\n", "gauge 'w27_vario' is not loaded", 2},
        {"load w27_turn\nclick w27_turn 1\n", "missing argument; usage: click NAME X Y", 2},
        {"load w27_turn\nhold w27_turn 1 2 -1\n", "frame count '-1' is out of range (0 to 1000000000)", 2},
        {"load w27_turn\nload w27_turn\n", "gauge 'w27_turn' is already loaded", 2},
        {"load w27_turn\ninstall w27_turn\n", "gauge 'w27_turn' is already installed", 2},
        {"load w27_turn\nkill w27_turn\nkill w27_turn\n", "gauge 'w27_turn' is not installed", 3},
        {"load w27_turn\nkill w27_turn\ngenerate w27_turn\n", "gauge 'w27_turn' is not installed", 3},
        {"events now\n", "too many arguments; usage: events", 1},
    };
    for (const BadScript &r : rows) {
        const auto run = run_panelhost(r.script);
        EXPECT_EQ(run.exit_code, 2) << r.script;
        EXPECT_EQ(run.err, "script.txt:" + std::to_string(r.line) + ": " + r.message + "\n") << r.script;
    }
}

TEST(ScriptErrors, LinesBeforeTheFaultHaveRun)
{
    const auto run = run_panelhost("echo first\nload w27_vario\nvar 65 256\nframe\nshow w27_vario\nnope\necho never\n");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "first\nw27_vario 0 static\nw27_vario 1 sprite 0 0 -21\nw27_vario 2 static\n");
}

TEST(ScriptErrors, AModuleThatCannotBeLoadedIsNamedWithTheReason)
{
    testsupport::TempFolder folder;
    folder.write("not_a_module.so", "plain text");
    const auto missing = run_panelhost("load no_such_gauge\n", folder);
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_EQ(missing.err.rfind("script.txt:1: cannot load module 'no_such_gauge': ", 0), 0u) << missing.err;
    EXPECT_NE(missing.err.find("no_such_gauge.so"), std::string::npos) << missing.err;

    const auto bad = run_panelhost("load ./not_a_module.so\n", folder);
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_EQ(bad.err.rfind("script.txt:1: cannot load module './not_a_module.so': ", 0), 0u) << bad.err;
}

TEST(ScriptLanguage, CommentsBlankLinesTabsAndCarriageReturns)
{
    const auto run = run_panelhost("  # indented comment\n\t\n"
                                   "load\tw27_vario\r\n"
                                   "var   65\t-512 \r\n"
                                   "frame\n"
                                   "show w27_vario\n"
                                   "echo\n"
                                   "echo \t two  words \n");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out,
              "w27_vario 0 static\nw27_vario 1 sprite 0 0 42\nw27_vario 2 static\n\ntwo  words \n");
}

TEST(ScriptLanguage, ShowPrintsTheLastUpdateAndRunsNoCallback)
{
    // Before the first frame every value is 0; setting a variable changes
    // nothing until a frame runs the callbacks.
    const auto run = run_panelhost("load w27_turn\nshow w27_turn\nvar 69 100\nshow w27_turn\nframe\nshow w27_turn\n");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "w27_turn 0 static\nw27_turn 1 sprite 0 0 0\nw27_turn 2 slider 0 0\n"
                       "w27_turn 0 static\nw27_turn 1 sprite 0 0 0\nw27_turn 2 slider 0 0\n"
                       "w27_turn 0 static\nw27_turn 1 sprite 0 0 0\nw27_turn 2 slider 66.4 -4\n");
}

TEST(ScriptLanguage, NumbersPrintLikePercentPoint12g)
{
    const struct {
        const char *slip;
        const char *offsets;
    } rows[] = {
        {"-0", "0 0"},                       // negative zero prints as 0
        {"1e300", "6.64e+299 -4e+298"},      // exponent form
        {"0.000001", "6.64e-07 -4e-08"},
        {"1e400", "inf -inf"},               // beyond a double: infinity
        {"-inf", "-inf -inf"},
        {"123456.789", "81975.307896 -4938.27156"},
    };
    for (const auto &r : rows) {
        const auto run = run_panelhost(std::string("load w27_turn\nvar 69 ") + r.slip + "\nframe\nshow w27_turn\n");
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.lines().at(2), std::string("w27_turn 2 slider ") + r.offsets) << r.slip;
    }
}

TEST(ScriptLanguage, ClicksOutsideEveryRectangleDoNothing)
{
    // The turn indicator's list only names a help area: no click reaches a
    // callback, and nothing fails.
    const auto run = run_panelhost("load w27_turn\nclick w27_turn 100 100\nhold w27_turn 5 5 3\nevents\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

} // namespace
