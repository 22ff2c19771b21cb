// tavo6 in the real panel host, heard through OpenAL Soft's wave-file
// writer: what a user sees in the script's output and hears from the
// sound device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "run_panelhost.h"
#include "wave_bytes.h"

namespace {

using testsupport::HostRun;
using testsupport::TempFolder;

const std::filesystem::path kClickFile = std::filesystem::path(PANELHOST_DATA_DIR) / "Sound" / "Tavo6Click.wav";

class FlashlightHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only what each run passes decides these.
        for (const char *name : {"ALSOFT_CONF", "ALSOFT_LOGLEVEL", "PANEL_TEST_WAVE_FILE", "PANELHOST_SETTINGS",
                                 "PANELHOST_DATA_DIR"})
            unsetenv(name);
    }

    // Runs the script with the wave writer as the sound device.
    HostRun run_heard(const std::string &script, std::vector<std::string> env = {})
    {
        env.push_back(std::string("ALSOFT_CONF=") + WAVE_WRITER_CONF);
        env.push_back("PANEL_TEST_WAVE_FILE=" + output().string());
        return testsupport::run_panelhost(script, folder, env);
    }

    std::filesystem::path output() const { return folder.path() / "heard.wav"; }

    // Copies of the host's click in what the device wrote.
    int clicks_heard() const
    {
        const wavetest::Wave click = wavetest::read_wave(kClickFile);
        EXPECT_EQ(click.error, "");
        const wavetest::Wave heard = wavetest::read_wave(output());
        EXPECT_EQ(heard.error, "");
        EXPECT_EQ(heard.channels, 1);
        EXPECT_EQ(heard.rate, click.rate) << "the writer is set to the click's own format";
        std::string why;
        const int copies = wavetest::count_copies(heard.samples, click.samples, 2, &why);
        EXPECT_GE(copies, 0) << why;
        return copies;
    }

    static long count_lines(const HostRun &run, const std::string &line)
    {
        const auto lines = run.lines();
        return std::count(lines.begin(), lines.end(), line);
    }

    TempFolder folder;
};

TEST_F(FlashlightHostTest, TwoClicksAreHeardTwiceAndSendTwoEvents)
{
    const HostRun run = run_heard("load tavo6\n"
                                  "click tavo6 10 10\n"
                                  "click tavo6 47 21\n"
                                  "events\n"
                                  "kill tavo6\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(count_lines(run, "event 66241 0"), 2) << run.out;
    EXPECT_EQ(clicks_heard(), 2);
}

TEST_F(FlashlightHostTest, PictureFollowsVariable364)
{
    const HostRun run = run_heard("load tavo6\n"
                                  "frame\n"
                                  "show tavo6\n" // 364 starts at 1
                                  "var 364 0\nframe\nshow tavo6\n"
                                  "var 364 1\nframe\nshow tavo6\n"
                                  "var 364 -1\nframe\nshow tavo6\n"
                                  "var 364 0.5\nframe\nshow tavo6\n"
                                  "var 364 nan\nframe\nshow tavo6\n"
                                  "click tavo6 0 0\nframe\nshow tavo6\n" // the host turns 0.5 into 0
                                  "kill tavo6\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> pictures;
    for (const std::string &line : run.lines())
        if (line.starts_with("tavo6 1 "))
            pictures.push_back(line);
    const std::vector<std::string> expected = {
        "tavo6 1 icon 0", "tavo6 1 icon 1", "tavo6 1 icon 0", "tavo6 1 icon 0",
        "tavo6 1 icon 0", "tavo6 1 icon 0", "tavo6 1 icon 1",
    };
    EXPECT_EQ(pictures, expected) << run.out;
    EXPECT_EQ(count_lines(run, "tavo6 0 static"), 7);
}

TEST_F(FlashlightHostTest, InstallClickKillAndInstallAgain)
{
    // The output file is rewritten each time a device opens: it holds what
    // the last installation played. The script leaves the gauge installed,
    // for the host to take down as it ends.
    const HostRun run = run_heard("load tavo6\n"
                                  "click tavo6 5 5\n"
                                  "click tavo6 6 6\n"
                                  "kill tavo6\n"
                                  "install tavo6\n"
                                  "kill tavo6\n"
                                  "install tavo6\n"
                                  "click tavo6 7 7\n"
                                  "events\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "") << "nothing leaks, nothing is reported";
    EXPECT_EQ(count_lines(run, "event 66241 0"), 3);
    EXPECT_EQ(clicks_heard(), 1) << "the sound came back with the new installation";
}

TEST_F(FlashlightHostTest, MissingSoundFileLeavesTheClicksSilent)
{
    const std::filesystem::path settings = folder.path() / "elsewhere.settings";
    folder.write("elsewhere.settings", "[SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\7.0]\n"
                                       "PlayerName = Pilot\n"
                                       "path = " + (folder.path() / "no-data").string() + "\n");
    const HostRun run = run_heard("load tavo6\n"
                                  "click tavo6 10 10\n"
                                  "click tavo6 10 10\n"
                                  "events\n"
                                  "kill tavo6\n",
                                  {"PANELHOST_SETTINGS=" + settings.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(count_lines(run, "event 66241 0"), 2);
    EXPECT_EQ(clicks_heard(), 0);
}

TEST_F(FlashlightHostTest, NoSoundDeviceLeavesTheClicksSilent)
{
    const HostRun run = testsupport::run_panelhost("load tavo6\n"
                                                   "click tavo6 10 10\n"
                                                   "click tavo6 10 10\n"
                                                   "events\n"
                                                   "kill tavo6\n",
                                                   folder, {std::string("ALSOFT_CONF=") + NO_DEVICE_CONF});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no word about the missing device";
    EXPECT_EQ(count_lines(run, "event 66241 0"), 2);
}

TEST_F(FlashlightHostTest, MalformedSettingsFileStopsTheHostWithItsLine)
{
    folder.write("bad.settings", "[Key]\nno equals sign here\n");
    const std::string settings = (folder.path() / "bad.settings").string();
    const HostRun run = testsupport::run_panelhost("load tavo6\n", folder, {"PANELHOST_SETTINGS=" + settings});
    EXPECT_NE(run.exit_code, 0);
    EXPECT_NE(run.err.find(settings + ":2: expected [KEY] or NAME = VALUE"), std::string::npos) << run.err;
}

} // namespace
