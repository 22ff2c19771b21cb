// `panelhost run --window` under a real X server: the flight plays in a
// window named for the run, at --speed, and the run still leaves its CSV
// and contact sheet when the pilot quits at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "temp_folder.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;

TEST(RunWindowTest, FliesInTheWindowAndKeepsItsRecord)
{
    testsupport::TempFolder folder;
    windowtest::XServer x(folder.path());
    // Two minutes of the demo flight at 40 times real time.
    std::ifstream demo(std::string(PANEL_DEMO_DIR) + "/demo.igc");
    std::string line, cut;
    int fixes = 0;
    while (std::getline(demo, line) && fixes < 120)
        cut += line + "\n", fixes += line.starts_with("B");
    folder.write("two-minutes.igc", cut);
    windowtest::ChildProcess run({PANELHOST_BINARY, "run", "two-minutes.igc", "--window", "--speed", "40", "--out", "w"},
                                 x.environment(windowtest::sanitizer_settings()), folder.path(), "run");
    const std::string window = x.run("xdotool search --sync --name '^panelhost run'");
    EXPECT_FALSE(window.empty());
    // At the end the window stays at the last fix until Q.
    ASSERT_TRUE(windowtest::wait_for([&] { return run.out().find("Q quits the window") != std::string::npos; },
                                     std::chrono::minutes(5)))
        << run.out() << run.err();
    x.run("xdotool key --window " + window.substr(0, window.find('\n')) + " q");
    const auto status = run.wait_for_exit(std::chrono::minutes(5));
    ASSERT_TRUE(status.has_value()) << "still running";
    ASSERT_EQ(*status, 0) << run.err();
    std::ifstream csv(folder.path() / "w" / "flight.csv");
    int rows = 0;
    while (std::getline(csv, line))
        ++rows;
    EXPECT_EQ(rows, 1 + 120);
    EXPECT_TRUE(fs::exists(folder.path() / "w" / "contact-sheet.png"));
}

} // namespace
