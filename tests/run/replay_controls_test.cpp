// The replay controls of `panelhost run --window` under a real X server,
// driven with xdotool: a paused replay stands still while frames go on, End
// flies to the last fix and the window stays there, showing the landing,
// until Q, and a click on the timeline strip under the panel moves the
// flight there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "demo_cut.h"
#include "temp_folder.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;


int csv_rows(const fs::path &csv)
{
    std::ifstream in(csv);
    std::string line;
    int rows = 0;
    while (std::getline(in, line))
        ++rows;
    return rows;
}

// A replay at real time in the window, long enough that it never ends by
// itself during a test.
class ReplayUnderX : public testing::Test {
protected:
    static constexpr int kFixes = 600; // ten minutes

    void start(int fixes = kFixes, std::vector<std::string> extra = {"--speed", "1"})
    {
        folder.write("flight.igc", demo_cut(fixes));
        std::vector<std::string> args = {PANELHOST_BINARY, "run", "flight.igc", "--window", "--out", "w"};
        args.insert(args.end(), extra.begin(), extra.end());
        run.emplace(args,
                    x.environment(windowtest::sanitizer_settings()), folder.path(), "run");
        window = x.run("xdotool search --sync --name '^panelhost run'");
        window = window.substr(0, window.find('\n'));
        ASSERT_FALSE(window.empty());
        // The controls and the strip under the panel are there.
        ASSERT_TRUE(said("replay: H shows the keys")) << run->err();
        std::this_thread::sleep_for(500ms);
    }

    void key(const std::string &name) const { x.run("xdotool key --window " + window + " " + name); }

    bool said(const std::string &text) const
    {
        return windowtest::wait_for([&] { return run->out().find(text) != std::string::npos; }, 120s);
    }

    // Quits at the end and checks that the run ended well.
    void quit_at_end()
    {
        ASSERT_TRUE(said("Q quits the window")) << run->out() << run->err();
        key("q");
        const auto status = run->wait_for_exit(2min);
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_EQ(*status, 0) << run->err();
    }

    void click_strip_at(double fraction) const
    {
        const auto [w, h] = size();
        x.run("xdotool mousemove --window " + window + " " + std::to_string(static_cast<int>(w * fraction)) + " " +
              std::to_string(h - 8) + " click 1");
    }

    // The window's size in pixels.
    std::pair<int, int> size() const
    {
        std::istringstream shape(x.run("xdotool getwindowgeometry --shell " + window));
        std::string line;
        int w = 0, h = 0;
        while (std::getline(shape, line)) {
            if (line.starts_with("WIDTH="))
                w = std::stoi(line.substr(6));
            if (line.starts_with("HEIGHT="))
                h = std::stoi(line.substr(7));
        }
        return {w, h};
    }

    testsupport::TempFolder folder;
    windowtest::XServer x{folder.path()};
    std::optional<windowtest::ChildProcess> run;
    std::string window;
};

std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// After the flight played with two presses, a seek back to before the
// second (by Home, or by a click on the strip) and then End: the record is
// a straight run's with the first press alone, byte for byte: the CSV cut
// back and flown again, the status files, the pictures.
TEST_F(ReplayUnderX, ASeekBackAndOnLandsWhereAStraightReplayIs)
{
    struct Way {
        const char *name;
        std::function<void()> back;
    } ways[] = {
        {"Home", [this] { key("Home"); }},
        {"a click on the strip", [this] { click_strip_at(0.25); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        folder.write("played.script", "press routica_nav ON\nfly 300\npress routica_nav RIGHT\nfly 299\n");
        folder.write("straight.script", "press routica_nav ON\nfly 599\n");
        fs::remove_all(folder.path() / "w");
        start(kFixes, {"--speed", "256", "--script", "played.script"});
        ASSERT_TRUE(said("Q quits the window")) << run->out() << run->err();
        key("space");
        ASSERT_TRUE(said("replay: paused at")) << run->out();
        way.back();
        ASSERT_TRUE(said("replay: seek to ")) << run->out();
        key("End");
        ASSERT_TRUE(said("replay: seek to 9:59")) << run->out();
        // Q quits once the seek has landed at the end.
        std::optional<int> status;
        for (int i = 0; i < 100 && !status; ++i) {
            key("q");
            status = run->wait_for_exit(300ms);
        }
        ASSERT_TRUE(status.has_value()) << "still running";
        ASSERT_EQ(*status, 0) << run->err();
        run.reset();

        windowtest::ChildProcess straight({PANELHOST_BINARY, "run", "flight.igc", "--script", "straight.script",
                                           "--out", "s", "--force"},
                                          x.environment(windowtest::sanitizer_settings()), folder.path(), "straight");
        ASSERT_EQ(straight.wait_for_exit(2min), 0) << straight.err();
        const fs::path a = folder.path() / "s", b = folder.path() / "w";
        EXPECT_EQ(csv_rows(a / "flight.csv"), 1 + kFixes);
        EXPECT_TRUE(read_file(a / "flight.csv") == read_file(b / "flight.csv")) << "the CSVs differ";
        EXPECT_EQ(read_file(a / "ROUTICA.MAX"), read_file(b / "ROUTICA.MAX"));
        EXPECT_EQ(read_file(a / "ROUTICA.TGT"), read_file(b / "ROUTICA.TGT"));
        std::vector<std::string> pictures, pictures_b;
        for (const auto &e : fs::directory_iterator(a / "pictures"))
            pictures.push_back(e.path().filename().string());
        for (const auto &e : fs::directory_iterator(b / "pictures"))
            pictures_b.push_back(e.path().filename().string());
        std::sort(pictures.begin(), pictures.end());
        std::sort(pictures_b.begin(), pictures_b.end());
        EXPECT_FALSE(pictures.empty());
        EXPECT_EQ(pictures, pictures_b);
        for (const std::string &p : pictures)
            EXPECT_TRUE(read_file(a / "pictures" / p) == read_file(b / "pictures" / p)) << p;
    }
}

TEST_F(ReplayUnderX, PausedItStandsStillAndEndWaitsForQ)
{
    start();
    key("space");
    ASSERT_TRUE(said("replay: paused at")) << run->out();
    // The frame that was due when the key came is shown; then it holds.
    std::this_thread::sleep_for(500ms);
    // Frames keep running while paused; the picture does not move.
    const windowtest::Image first = x.capture(window);
    std::this_thread::sleep_for(1s);
    const windowtest::Image second = x.capture(window);
    EXPECT_EQ(windowtest::count_differences(first, second), 0);
    key("space");
    ASSERT_TRUE(said("replay: playing from"));
    // End flies the rest of the flight at once; the window stays open at
    // the last fix until Q, and the record covers the whole flight.
    key("End");
    quit_at_end();
    EXPECT_EQ(csv_rows(folder.path() / "w" / "flight.csv"), 1 + kFixes);
}

TEST_F(ReplayUnderX, AClickOnTheTimelineSeeksThere)
{
    start();
    const auto [w, h] = size();
    ASSERT_GT(w, 0);
    // Three quarters along the strip at the window's foot.
    x.run("xdotool mousemove --window " + window + " " + std::to_string(w * 3 / 4) + " " + std::to_string(h - 8) +
          " click 1");
    ASSERT_TRUE(said("replay: seek to ")) << run->out();
    const std::string out = run->out();
    const std::string to = out.substr(out.find("replay: seek to ") + 16, 4); // M:SS
    // Ten minutes of flight: three quarters is about 7:30, give or take
    // the pixels of the strip and the bars around it.
    const int seconds = std::stoi(to.substr(0, 1)) * 60 + std::stoi(to.substr(2, 2));
    EXPECT_NEAR(seconds, 450, 15) << out;
    key("End");
    quit_at_end();
}

// The whole demo flight, ending on the ground at Wasserkuppe: after End
// the window shows exactly the picture the run keeps of its last frame,
// and that frame is the navigator's arrival with the glider standing.
TEST_F(ReplayUnderX, AfterEndTheWindowShowsTheLanding)
{
    start(1 << 30);
    key("End");
    ASSERT_TRUE(said("Q quits the window")) << run->out() << run->err();
    std::this_thread::sleep_for(500ms);
    const windowtest::Image screen = x.capture(window);
    quit_at_end();

    std::string end_picture;
    for (const auto &entry : fs::directory_iterator(folder.path() / "w" / "pictures"))
        if (entry.path().stem().string().ends_with("-end"))
            end_picture = entry.path().string();
    ASSERT_FALSE(end_picture.empty()) << "no end picture";
    const windowtest::Image last = windowtest::read_png_file(end_picture);
    // The panel fills the window's top left at one to one; the timeline
    // strip lies under it.
    ASSERT_GE(screen.width, last.width);
    ASSERT_GE(screen.height, last.height);
    windowtest::Image panel{last.width, last.height, {}};
    for (int y = 0; y < last.height; ++y)
        for (int x0 = 0; x0 < last.width; ++x0)
            panel.pixels.push_back(screen.at(x0, y));
    EXPECT_EQ(windowtest::count_differences(panel, last), 0);

    std::ifstream csv(folder.path() / "w" / "flight.csv");
    std::string line, final_row;
    while (std::getline(csv, line))
        final_row = line;
    EXPECT_NE(final_row.find(",0.00,0.00,\"Arrival!\",\"Wasserkuppe"), std::string::npos) << final_row;
}

} // namespace
