// What a hostile or unlucky user meets through the real panel host: a
// module loaded twice under another name, a picture on a full disk, a
// folder given as the script, control bytes and endless lines in a script,
// and a run stopped by a signal.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

TEST(HostFaults, PictureCutShortByAFullDiskIsRemoved)
{
    // Files may grow to 1 KB only, as on a disk that fills up during the
    // write: the picture fails and leaves no cut file behind.
    TempFolder folder;
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    const HostRun run = run_panelhost("load w27_vario\nframe\npicture w27_vario cut.png\n", folder);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("cannot write picture 'cut.png'"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder.path() / "cut.png"));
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

// Files that never end, given where a layout, a flight log or a settings
// file belongs: each is refused after a bounded read, naming the file.
TEST(HostFaults, EndlessFilesAreRefusedAfterABoundedRead)
{
    struct Case {
        std::string script;
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {"panel /dev/zero\n", {}, "script.txt:1: /dev/zero:1: larger than 1024 KB; not a panel layout\n"},
        {"flight /dev/zero\n", {}, "script.txt:1: /dev/zero: larger than 256 MB; not a flight the panel can replay\n"},
        {"echo never\n", {"--settings", "/dev/zero"}, "/dev/zero:1: line too long\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        TempFolder folder;
        const HostRun run = run_panelhost(c.script, folder, {}, c.options);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
}

// A flight log from a pipe that goes on and on: the first SIGTERM ends the
// read and the run.
TEST(HostFaults, StopSignalEndsALongRead)
{
    TempFolder folder;
    const fs::path pipe = folder.path() / "slow.igc";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    folder.write("script.txt", "flight slow.igc\necho never\n");
    const sighandler_t previous = signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> writing{true};
    std::atomic<int> pieces{0};
    std::thread writer([&] {
        const int fd = open(pipe.c_str(), O_WRONLY);
        const std::string zeros(65536, '\0');
        while (fd >= 0 && writing && write(fd, zeros.data(), zeros.size()) > 0) {
            ++pieces;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd >= 0)
            close(fd);
    });
    const pid_t pid = start_panelhost({"script", "script.txt"}, folder);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (pieces < 20 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, SIGTERM);
    const HostRun run = finish_panelhost(pid, folder);
    writing = false;
    writer.join();
    signal(SIGPIPE, previous);
    EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.err;
    EXPECT_EQ(run.out, "");
    // Far less than the reader's limit went through the pipe.
    EXPECT_LT(pieces, 4096);
}

TEST(HostFaults, EndlessListeningIsRefusedAtTheLinkLimit)
{
    std::string script;
    for (int i = 0; i < 400; ++i)
        script += "listen fgfs 0\n";
    const HostRun run = testsupport::run_panelhost(script);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "script.txt:17: at most 16 live links at a time\n");
}

TEST(HostFaults, NulInAnArgumentIsRefused)
{
    TempFolder folder;
    const HostRun run = run_panelhost(std::string("load w27_vario\nframe\npicture out.png") + '\0' + "junk\necho after\n", folder);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "script.txt:3: a NUL byte in 'out.png\\x00junk'\n");
    EXPECT_FALSE(fs::exists(folder.path() / "out.png"));
    EXPECT_EQ(run.out, "");
}

TEST(HostFaults, RemovedWorkingFolderIsAMessage)
{
    TempFolder folder;
    const fs::path gone = folder.path() / "gone";
    fs::create_directory(gone);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child stands in the folder, removes it, then runs the host.
        if (chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0)
            _exit(100);
        const int err = open((folder.path() / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        execl(PANELHOST_BINARY, "panelhost", "run", "--out", (folder.path() / "out").c_str(), nullptr);
        _exit(101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string err = folder.read("err.txt");
    EXPECT_NE(err.find("the current folder cannot be read"), std::string::npos) << err;
    EXPECT_EQ(err.find("terminate"), std::string::npos) << err;
}

// NaN and the infinities read as numbers, but no option takes them.
TEST(HostFaults, NonFiniteNumbersAreRefusedInEveryNumericOption)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--fps", "nan", "script", "s"},       {"--fps", "inf", "script", "s"},
        {"run", "--speed", "nan"},             {"run", "--speed", "inf"},
        {"run", "--stall", "nan"},             {"run", "--vario-volume", "nan"},
        {"run", "--vario-sink", "-inf"},       {"script", "s", "--vario-volume", "NaN"},
    };
    TempFolder folder;
    for (const auto &args : cases) {
        const std::string option = args[0] == "--fps" ? "--fps" : args[args.size() - 2];
        SCOPED_TRACE(option + " " + args.back());
        const HostRun run = testsupport::run_panelhost(args, folder.path());
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find(option), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("is not a finite number"), std::string::npos) << run.err;
    }
}

// A subcommand's option given before the subcommand is refused with a
// message that says where it goes; the options of every subcommand may
// come before it.
TEST(HostFaults, ASubcommandsOptionBeforeItIsExplained)
{
    TempFolder folder;
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--out", "x", "run"}, "--out is an option of 'run'; give it after the subcommand"},
        {{"--serve=8080", "script", "s"}, "--serve is an option of 'script'"},
    };
    for (const auto &[args, said] : cases) {
        const HostRun run = testsupport::run_panelhost(args, folder.path());
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(folder.path() / "x"));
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
