// The moments `panelhost run` takes pictures at, from the navigator's screen
// lines frame by frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "progress_line.h"
#include "telling_moments.h"

namespace {

using panelhost::TellingMoments;

struct Screen {
    double t;
    const char *title;
    const char *second;
};

struct Case {
    const char *name;
    std::vector<Screen> frames;
    std::vector<std::string> pictures; // "T reason"
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

std::vector<std::string> observe_all(const std::vector<Screen> &frames)
{
    TellingMoments moments;
    std::vector<std::string> taken;
    for (const Screen &s : frames)
        if (const auto m = moments.observe(s.t, s.title, s.second))
            taken.push_back(std::to_string(static_cast<int>(m->flight_time_s)) + " " + m->reason);
    return taken;
}

class TellingMomentsTest : public testing::TestWithParam<Case> {};

TEST_P(TellingMomentsTest, PicturesAtTheRightFrames)
{
    EXPECT_EQ(observe_all(GetParam().frames), GetParam().pictures);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, TellingMomentsTest,
    testing::Values(
        Case{"StartThenEachNewTitle",
             {{0, "", ""},
              {1, "Navigate to ", "Wasserkuppe "},
              {2, "Navigate to ", "Wasserkuppe "},
              {3, "Last Point  ", "Fulda       "},
              {4, "Task TP:  A2", "Huenfeld    "}},
             {"0 start", "1 Navigate to", "3 Last Point", "4 Task TP:  A2"}},
        Case{"CloseToAndArrivalNameThePoint",
             {{0, "On Task TP:1", "Fulda"}, {50, "Close To    ", "Fulda       "}, {80, "Arrival!    ", "Fulda       "}},
             {"0 start", "50 Close To Fulda", "80 Arrival! Fulda"}},
        Case{"TheWindPageIsOnePageWhateverItsFigures",
             {{0, "Wind 250  12", "x"}, {2, "Wind 251  13", "x"}, {4, "Wind 249  12", "x"}},
             {"0 start"}},
        Case{"AFlickerAtTheArrivalRingIsPicturedOnce",
             {{0, "Close To", "Fulda"},
              {2, "Arrival!", "Fulda"},
              {4, "Close To", "Fulda"},
              {6, "Arrival!", "Fulda"},
              {40, "Close To", "Fulda"},
              {80, "Navigate to", "Fulda"},
              {120, "Arrival!", "Fulda"}},
             {"0 start", "2 Arrival! Fulda", "80 Navigate to"}},
        Case{"ANewPointIsANewApproach",
             {{0, "Navigate to", "Fulda"},
              {10, "Close To", "Fulda"},
              {20, "Arrival!", "Fulda"},
              {30, "Navigate to", "Huenfeld"},
              {40, "Close To", "Huenfeld"},
              {50, "Navigate to", "Fulda"},
              {60, "Close To", "Fulda"}},
             {"0 start", "10 Close To Fulda", "20 Arrival! Fulda", "30 Navigate to", "40 Close To Huenfeld",
              "50 Navigate to", "60 Close To Fulda"}},
        Case{"EveryFiveMinutesWhenNothingElseHappens",
             {{0, "Navigate to", "Fulda"}, {299, "Navigate to", "Fulda"}, {300, "Navigate to", "Fulda"},
              {450, "Close To", "Fulda"}, {700, "Close To", "Fulda"}, {750, "Close To", "Fulda"}},
             {"0 start", "300 flight time", "450 Close To Fulda", "750 flight time"}},
        Case{"HomeLeftAtTakeOffAndReachedAgain",
             {{0, "Navigate to", "Wasserkuppe"},
              {20, "Arrival!", "Wasserkuppe"},
              {90, "Close To", "Wasserkuppe"},
              {150, "Navigate to", "Wasserkuppe"},
              {280, "Navigate to", "Wasserkuppe"},
              {3000, "Close To", "Wasserkuppe"},
              {3040, "Arrival!", "Wasserkuppe"},
              {3050, "Close To", "Wasserkuppe"},
              {3060, "Arrival!", "Wasserkuppe"}},
             {"0 start", "20 Arrival! Wasserkuppe", "90 Close To Wasserkuppe", "3000 Close To Wasserkuppe",
              "3040 Arrival! Wasserkuppe"}},
        Case{"OnTaskAtTheLastTurnPointThenHome",
             {{0, "On Task TP:2", "Huenfeld"},
              {10, "Close To", "Wasserkuppe"},
              {20, "Arrival!", "Wasserkuppe"},
              {30, "On Task TP:3", "Wasserkuppe"},
              {1500, "Close To", "Wasserkuppe"},
              {1540, "Arrival!", "Wasserkuppe"}},
             {"0 start", "10 Close To Wasserkuppe", "20 Arrival! Wasserkuppe", "30 On Task TP:3",
              "1500 Close To Wasserkuppe", "1540 Arrival! Wasserkuppe"}},
        Case{"SwitchingOffIsAMoment",
             {{0, "Navigate to", "Fulda"}, {10, "", ""}},
             {"0 start", "10 navigator off"}}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The periodic pictures are kept but not marked on the timeline, where
// they would drown the telling moments.
TEST(TellingMomentsTest, OnlyTellingMomentsAreMarked)
{
    TellingMoments moments;
    std::vector<panelhost::TellingMoment> taken;
    for (double t = 0; t <= 1000; t += 1)
        if (const auto m = moments.observe(t, t < 500 ? "Navigate to" : "Close To", "Fulda"))
            taken.push_back(*m);
    ASSERT_EQ(taken.size(), 4u); // start, 300 s, Close To, 800 s
    const bool marked[] = {true, false, true, false};
    for (size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(TellingMoments::marked(taken[i]), marked[i]) << taken[i].reason;
}

// An hour's climb circling at the home field's arrival ring: the titles
// flip every few seconds, yet each is pictured once; the periodic pictures
// go on.
TEST(TellingMomentsTest, AnHourAtTheArrivalRingIsPicturedOnce)
{
    const char *titles[] = {"Navigate to", "Close To", "Arrival!", "Close To"};
    std::vector<Screen> frames;
    for (int t = 0; t <= 3600; t += 7)
        frames.push_back({static_cast<double>(t), titles[(t / 7) % 4], "Wasserkuppe"});
    int ring = 0, periodic = 0;
    for (const std::string &picture : observe_all(frames)) {
        ring += picture.find("Close To") != std::string::npos || picture.find("Arrival!") != std::string::npos;
        periodic += picture.ends_with("flight time");
    }
    EXPECT_EQ(ring, 2);
    EXPECT_GE(periodic, 10);
}

TEST(ProgressLineTest, ShowsDoneRateAndTimeLeftWithinItsWidth)
{
    const std::string line = panelhost::ProgressLine::text(600, 1200, 6, 78);
    EXPECT_LE(line.size(), 78u);
    EXPECT_NE(line.find("10:00/20:00  100x  0:06 left"), std::string::npos) << line;
    const size_t filled = line.find_first_not_of('#', 1) - 1;
    const size_t bar = line.find(']') - 1;
    EXPECT_EQ(filled, bar / 2) << line;
}

TEST(ProgressLineTest, QuietOffATerminal)
{
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        panelhost::ProgressLine progress(file, false, 100);
        for (int t = 0; t <= 100; ++t)
            progress.update(t);
    }
    EXPECT_EQ(std::ftell(file), 0);
    std::fclose(file);
}

TEST(ProgressLineTest, RedrawsInPlaceOnATerminal)
{
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        panelhost::ProgressLine progress(file, true, 100);
        progress.update(10);
    }
    std::rewind(file);
    char text[256] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    const std::string written(text, n);
    std::fclose(file);
    EXPECT_EQ(written.front(), '\r');
    EXPECT_EQ(written.find('\n'), std::string::npos) << "one line, never a new one";
    EXPECT_NE(written.find("0:10/1:40"), std::string::npos) << written;
}

// Another line printed while the progress line shows: the progress line is
// cleared first, the line starts at the terminal's left edge, and the next
// update draws the progress line again below it.
TEST(ProgressLineTest, AnotherLineClearsTheProgressLineFirst)
{
    // Both on one file, as stdout and stderr share one terminal.
    struct FileBuffer : std::streambuf {
        std::FILE *file;
        explicit FileBuffer(std::FILE *f) : file(f) {}
        int overflow(int c) override { return std::fputc(c, file); }
        std::streamsize xsputn(const char *s, std::streamsize n) override
        {
            return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<size_t>(n), file));
        }
    };
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        FileBuffer terminal(file);
        std::ostream out(&terminal);
        panelhost::ProgressLine progress(file, true, 100);
        panelhost::ProgressClearingStream shown(out, progress);
        progress.update(10);
        shown << "flight: last fix at 12:00:00 UTC\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        progress.update(20);
    }
    std::rewind(file);
    char text[1024] = {};
    const std::string written(text, std::fread(text, 1, sizeof text - 1, file));
    std::fclose(file);
    const size_t line = written.find("flight: last fix");
    ASSERT_NE(line, std::string::npos) << written;
    EXPECT_EQ(written.substr(line - 4, 4), "\r\033[K") << "cleared just before the line";
    EXPECT_NE(written.find("0:20/1:40", line), std::string::npos) << "drawn again after it";
}

} // namespace
