// The moments `panelhost run` takes pictures at, from the navigator's screen
// lines frame by frame.
#include <gtest/gtest.h>

#include <string>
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
              {40, "Close To", "Fulda"}},
             {"0 start", "2 Arrival! Fulda", "40 Close To Fulda"}},
        Case{"EveryFiveMinutesWhenNothingElseHappens",
             {{0, "Navigate to", "Fulda"}, {299, "Navigate to", "Fulda"}, {300, "Navigate to", "Fulda"},
              {450, "Close To", "Fulda"}, {700, "Close To", "Fulda"}, {750, "Close To", "Fulda"}},
             {"0 start", "300 flight time", "450 Close To Fulda", "750 flight time"}},
        Case{"SwitchingOffIsAMoment",
             {{0, "Navigate to", "Fulda"}, {10, "", ""}},
             {"0 start", "10 navigator off"}}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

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

} // namespace
