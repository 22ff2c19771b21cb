// How a run ends when it cannot start or is stopped: a run that never
// flew leaves nothing in the way of its retry and reports no record; a
// replay stopped with Ctrl-C keeps its pictures, contact sheet and summary.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo_cut.h"
#include "run_panelhost.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HostRun;
using testsupport::TempFolder;



// panelhost with no display to open a window on. Under the sanitizers,
// without the leak check: SDL's video start-up leaves libdbus's own
// allocations behind, as in every window test.
HostRun run_without_display(const std::vector<std::string> &args, const fs::path &folder)
{
    const char *asan = std::getenv("ASAN_OPTIONS");
    const std::string no_leak_check = std::string("ASAN_OPTIONS=") +
                                      (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
                                      "detect_leaks=0";
    std::vector<std::string> words = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                                      "DISPLAY=:65000", no_leak_check, PANELHOST_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    return testsupport::run_program("/usr/bin/env", words, folder);
}

size_t entries(const fs::path &folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(folder))
        ++n;
    return n;
}

TEST(HonestEnds, AWindowThatCannotOpenLeavesNothingInTheWayOfTheRetry)
{
    TempFolder folder;
    folder.write("short.igc", demo_cut(30));
    const size_t before = entries(folder.path());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const HostRun named = run_without_display({"run", "short.igc", "--window", "--out", "p4"}, folder.path());
        EXPECT_EQ(named.exit_code, 2) << named.err;
        EXPECT_EQ(named.err.find("already holds a run"), std::string::npos) << named.err;
        EXPECT_NE(named.err.find("display"), std::string::npos) << named.err;
        EXPECT_FALSE(fs::exists(folder.path() / "p4"));
    }
    const HostRun unnamed = run_without_display({"run", "short.igc", "--window"}, folder.path());
    EXPECT_EQ(unnamed.exit_code, 2) << unnamed.err;
    // The folder holds what it held, and the run's output files.
    EXPECT_EQ(entries(folder.path()), before + 2) << "stdout.txt and stderr.txt only";

    // A folder of the user's own keeps what it held, and takes the retry.
    fs::create_directory(folder.path() / "mine");
    folder.write("mine/notes.txt", "kept");
    const HostRun in_mine = run_without_display({"run", "short.igc", "--window", "--out", "mine"}, folder.path());
    EXPECT_EQ(in_mine.exit_code, 2);
    EXPECT_EQ(folder.read("mine/notes.txt"), "kept");
    EXPECT_FALSE(fs::exists(folder.path() / "mine" / "flight.csv"));
    EXPECT_FALSE(fs::exists(folder.path() / "mine" / "pictures"));
    const HostRun retry = testsupport::run_panelhost({"run", "short.igc", "--out", "mine"}, folder.path());
    EXPECT_EQ(retry.exit_code, 0) << retry.err;
}

TEST(HonestEnds, ALivePortInUseRecordsNothing)
{
    // Hold a UDP port on loopback, then ask the run to listen on it.
    const int held = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(held, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(held, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(held, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));

    TempFolder folder;
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"run", "--fgfs", "127.0.0.1:" + port, "--out", "live"},
          std::vector<std::string>{"run", "--fgfs", "127.0.0.1:" + port}}) {
        const HostRun run = testsupport::run_panelhost(args, folder.path());
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find("in use"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("recorded"), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(folder.path() / "live"));
        for (const auto &e : fs::directory_iterator(folder.path()))
            EXPECT_FALSE(e.path().filename().string().starts_with("panel-live-")) << e.path();
    }
    close(held);
}

// Ctrl-C in the middle of the demo: what was flown is kept and said.
TEST(HonestEnds, CtrlCOnAReplayKeepsTheSheetAndTheSummary)
{
    TempFolder folder;
    const pid_t pid = testsupport::start_panelhost({"run", "--out", "o"}, folder);
    // Until it has flown a minute or so of the flight.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        std::ifstream csv(folder.path() / "o" / "flight.csv");
        std::string line;
        int rows = 0;
        while (std::getline(csv, line))
            ++rows;
        if (rows > 60)
            break;
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the run did not fly";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(kill(pid, SIGINT), 0);
    const HostRun run = testsupport::finish_panelhost(pid, folder);
    EXPECT_EQ(run.exit_code, 130) << run.err;
    EXPECT_EQ(run.err.find("stopped by SIGINT"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("panelhost run: stopped at 0:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("contact sheet: "), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(folder.path() / "o" / "contact-sheet.png"));
    bool end_picture = false;
    for (const auto &e : fs::directory_iterator(folder.path() / "o" / "pictures"))
        end_picture |= e.path().filename().string().ends_with("-end.png");
    EXPECT_TRUE(end_picture);
}

} // namespace
