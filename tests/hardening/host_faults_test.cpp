// What a hostile or unlucky user meets through the real panel host: a
// module loaded twice under another name, a picture on a full disk, a
// folder given as the script, control bytes and endless lines in a script,
// and a run stopped by a signal.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "run_panelhost.h"

namespace {

using testsupport::HostRun;
using testsupport::TempFolder;
namespace fs = std::filesystem;

TEST(HostFaults, SameModuleThroughALinkIsRefused)
{
    TempFolder folder;
    fs::create_symlink(fs::path(PANEL_MODULE_DIR) / "tavo6.so", folder.path() / "lamp.so");
    const HostRun run = run_panelhost("load tavo6\nload ./lamp.so\necho after\n", folder);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "script.txt:2: cannot load module './lamp.so': it is the module of gauge 'tavo6', "
                       "already loaded\n");
    EXPECT_EQ(run.out, "");
}

TEST(HostFaults, PictureOnAFullDiskFails)
{
    const HostRun run = testsupport::run_panelhost("load w27_vario\nframe\npicture w27_vario /dev/full\necho after\n");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "script.txt:3: cannot write picture '/dev/full': write failed: No space left on device\n");
    EXPECT_EQ(run.out, "");
}

TEST(HostFaults, FolderAsScriptIsRefused)
{
    TempFolder folder;
    fs::create_directory(folder.path() / "scripts");
    const HostRun run = finish_panelhost(start_panelhost({"script", "scripts"}, folder), folder);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "scripts: is a folder, not a script\n");
}

TEST(HostFaults, ControlBytesInAWordShowEscaped)
{
    const HostRun run = testsupport::run_panelhost(std::string("fr\0me\x1b 1\n", 10));
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "script.txt:1: unknown command 'fr\\x00me\\x1B'\n");
}

TEST(HostFaults, MegabyteLineStopsTheScript)
{
    const std::string word(1 << 20, 'w');
    const HostRun run = testsupport::run_panelhost("echo first\n" + word + " 1\necho never\n");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "first\n");
    EXPECT_EQ(run.err, "script.txt:2: line longer than 65536 characters\n");
}

TEST(HostFaults, LongWordInAMessageIsCut)
{
    const std::string word(5000, 'w');
    const HostRun run = testsupport::run_panelhost(word + "\n");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_LT(run.err.size(), 1200u);
    EXPECT_NE(run.err.find("more bytes)"), std::string::npos) << run.err;
}

// A run of frames without end, stopped by a signal: the script ends at the
// next frame, the host kills the gauges and unloads the modules, and the
// status files are left whole.
class StopSignal : public testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsTheRunCleanly)
{
    TempFolder folder;
    folder.write("script.txt", "load routica_nav\nload tavo6\nframe 1000000000\n");
    const pid_t pid = start_panelhost({"script", "script.txt"}, folder);
    // Frames are running once the navigator has written its first file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(folder.path() / "ROUTICA.MAX") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(folder.path() / "ROUTICA.MAX"));
    kill(pid, GetParam());
    const HostRun run = finish_panelhost(pid, folder);

    EXPECT_EQ(run.exit_code, 128 + GetParam());
    const std::string name = GetParam() == SIGINT ? "SIGINT" : "SIGTERM";
    EXPECT_EQ(run.err, "script.txt:3: stopped by " + name + "\n");
    EXPECT_TRUE(folder.read("ROUTICA.MAX").ends_with("stopwatch uit"));
    for (const auto &entry : fs::directory_iterator(folder.path()))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".new")) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, testing::Values(SIGINT, SIGTERM),
                         [](const auto &info) { return info.param == SIGINT ? "Interrupt" : "Terminate"; });

} // namespace
