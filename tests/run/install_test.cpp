// The program as `cmake --install` lays it out under a fresh prefix: the
// installed panelhost, started from another folder with nothing pointing it
// at the build, finds its modules and data beside itself and flies a flight.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_panelhost.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(InstallTest, InstalledHostRunsFromAnyFolder)
{
    testsupport::TempFolder prefix, elsewhere;
    const auto install = testsupport::run_program(
        PANEL_CMAKE_COMMAND, {"--install", PANEL_BUILD_DIR, "--prefix", prefix.path().string()}, elsewhere.path());
    ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    const fs::path share = prefix.path() / "share" / "panelhost";
    for (const fs::path &p : {prefix.path() / "bin" / "panelhost", prefix.path() / "lib" / "panelhost" / "modules" /
                                                                        "routica_nav.so",
                             share / "Sound" / "Tavo6Click.wav", share / "demo" / "demo.igc",
                             share / "demo" / "demo.script", share / "glider.panel"})
        EXPECT_TRUE(fs::exists(p)) << p;

    // Ten minutes of the demo flight, with the default script: switch on, fly it all.
    std::ifstream demo(share / "demo" / "demo.igc");
    std::string line, cut;
    int fixes = 0;
    while (std::getline(demo, line) && fixes < 600)
        cut += line + "\n", fixes += line.starts_with("B");
    elsewhere.write("ten-minutes.igc", cut);
    const auto run = testsupport::run_program((prefix.path() / "bin" / "panelhost").string(),
                                              {"--fps", "3", "run", "ten-minutes.igc", "--out", "out"}, elsewhere.path(),
                                              {"PANELHOST_MODULE_DIR=", "PANELHOST_DATA_DIR=", "PANELHOST_SETTINGS="});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(read_file(elsewhere.path() / "out" / "ROUTICA.dat"), read_file(share / "demo" / "ROUTICA.dat"));
    EXPECT_TRUE(read_file(elsewhere.path() / "out" / "ROUTICA.MAX").starts_with("1\n"));
    EXPECT_TRUE(fs::exists(elsewhere.path() / "out" / "contact-sheet.png"));
}

} // namespace
