// `panelhost run --window` heard through OpenAL Soft's wave writer: a flight
// climbing steadily at 2.4 m/s sounds the audio variometer, and a click on
// the flashlight plays its click into the same recording, each measurable
// apart: the recording less one copy of the click is the vario's beeping
// tone alone, at the pitch and beep rate its law gives for 2.4 m/s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "temp_folder.h"
#include "tone_analysis.h"
#include "wave_bytes.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;

constexpr double kClimbMs = 2.4;
constexpr int kFlightSeconds = 90;
constexpr int kFixEveryS = 5;

// A straight glide east at 90 km/h climbing kClimbMs: a fix every 5 s, each
// 12 m higher and 0.106 minutes of longitude further, so that the altitude
// is exactly linear in time.
std::string steady_climb_igc()
{
    std::ostringstream igc;
    igc << "AXXXSTEADYCLIMB\nHFDTE150726\n";
    for (int t = 0; t <= kFlightSeconds; t += kFixEveryS) {
        const int seconds_of_day = 12 * 3600 + t;
        const int minutes_thousandths = 56000 + 106 * (t / kFixEveryS); // 9° 56.000' E onwards
        const int altitude = 1000 + static_cast<int>(std::lround(kClimbMs * t));
        char line[64];
        std::snprintf(line, sizeof line, "B%02d%02d%02d5030000N009%05dEA%05d%05d\n", seconds_of_day / 3600,
                      seconds_of_day / 60 % 60, seconds_of_day % 60, minutes_thousandths, altitude, altitude);
        igc << line;
    }
    return igc.str();
}

// Where `sound` fits `mix` best (the largest correlation).
size_t best_offset(const std::vector<int16_t> &mix, const std::vector<int16_t> &sound)
{
    size_t best = 0;
    double best_score = -1e300;
    for (size_t at = 0; at + sound.size() <= mix.size(); ++at) {
        double score = 0;
        for (size_t i = 0; i < sound.size(); ++i)
            score += static_cast<double>(mix[at + i]) * sound[i];
        if (score > best_score)
            best_score = score, best = at;
    }
    return best;
}

// The flashlight's place on the default panel, from its layout line.
std::pair<int, int> lamp_position()
{
    std::ifstream layout(PANEL_DEFAULT_LAYOUT);
    std::string line;
    while (std::getline(layout, line)) {
        std::istringstream words(line);
        std::string keyword, module;
        int x = 0, y = 0;
        if (words >> keyword >> module >> x >> y && keyword == "gauge" && module == "tavo6")
            return {x, y};
    }
    ADD_FAILURE() << "no tavo6 in " << PANEL_DEFAULT_LAYOUT;
    return {0, 0};
}

TEST(RunWindowSoundTest, TheLampsClickAndTheClimbingVarioShareOneRecording)
{
    testsupport::TempFolder folder;
    windowtest::XServer x(folder.path());
    folder.write("climb.igc", steady_climb_igc());
    const fs::path heard = folder.path() / "heard.wav";
    auto environment = windowtest::sanitizer_settings();
    environment.push_back(std::string("ALSOFT_CONF=") + WAVE_WRITER_CONF);
    environment.push_back("PANEL_TEST_WAVE_FILE=" + heard.string());
    // Quiet enough that the click on top of a beep never clips.
    windowtest::ChildProcess run({PANELHOST_BINARY, "run", "climb.igc", "--window", "--speed", "3", "--vario-volume",
                                  "0.4", "--out", "w"},
                                 x.environment(environment), folder.path(), "run");
    // xdotool fails while no window is there yet.
    std::string window;
    ASSERT_TRUE(windowtest::wait_for([&] {
        try {
            window = x.run("xdotool search --onlyvisible --name '^panelhost run' 2>/dev/null");
        } catch (const std::runtime_error &) {
            window.clear();
        }
        window = window.substr(0, window.find('\n'));
        return !window.empty();
    })) << run.err();
    // Into the climb, then the lamp's switch, once.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const auto [lamp_x, lamp_y] = lamp_position();
    x.run("xdotool mousemove --window " + window + " " + std::to_string(lamp_x + 8) + " " +
          std::to_string(lamp_y + 8) + " click 1");
    // At the end the window stays at the last fix until Q.
    ASSERT_TRUE(windowtest::wait_for([&] { return run.out().find("Q quits the window") != std::string::npos; },
                                     std::chrono::minutes(5)))
        << run.out() << run.err();
    x.run("xdotool key --window " + window + " q");
    const auto status = run.wait_for_exit(std::chrono::minutes(5));
    ASSERT_TRUE(status.has_value()) << "still running";
    ASSERT_EQ(*status, 0) << run.err();

    const wavetest::Wave click = wavetest::read_wave(fs::path(PANEL_DATA_DIR) / "Sound" / "Tavo6Click.wav");
    ASSERT_EQ(click.error, "");
    const wavetest::Wave wave = wavetest::read_wave(heard);
    ASSERT_EQ(wave.error, "");
    ASSERT_EQ(wave.rate, click.rate) << "the writer is set to the click's own format";
    const int rate = static_cast<int>(wave.rate);
    ASSERT_GT(wave.samples.size(), static_cast<size_t>(rate * 10)) << "a recording of the whole run";

    // The click: where it fits best, taking it away leaves no step larger
    // than the vario tone's own slope; before, the click's edge was there.
    std::vector<int16_t> vario = wave.samples;
    const size_t at = best_offset(vario, click.samples);
    const livetest::Span click_span{at, at + click.samples.size()};
    const int tone_slope = static_cast<int>(2 * 3.14159265 * 1000 * 0.4 * 32767 / rate) + 3;
    EXPECT_GT(livetest::largest_step(vario, click_span), 2 * tone_slope) << "no click at sample " << at;
    for (size_t i = 0; i < click.samples.size(); ++i)
        vario[at + i] = static_cast<int16_t>(vario[at + i] - click.samples[i]);
    EXPECT_LE(livetest::largest_step(vario, click_span), tone_slope) << "the click at " << at << " is not whole";

    // The vario: beeps at the law's period and pitch for 2.4 m/s, in the
    // middle of the flight (the start and the end ramp the climb).
    const std::vector<int16_t> middle(vario.begin() + rate * 4, vario.end() - rate * 4);
    const auto spans = livetest::sounding_spans(middle);
    ASSERT_GT(spans.size(), 10u) << "the vario is silent";
    // The median time from beep to beep: a frame late enough on a loaded
    // machine to let the queue run dry splits one beep, not the measure.
    std::vector<double> periods;
    for (size_t i = 1; i < spans.size(); ++i)
        periods.push_back(static_cast<double>(spans[i].begin - spans[i - 1].begin) / rate);
    std::nth_element(periods.begin(), periods.begin() + static_cast<long>(periods.size() / 2), periods.end());
    EXPECT_NEAR(periods[periods.size() / 2], 0.6 / (1 + kClimbMs / 2), 0.01);
    const livetest::Span beep = spans[spans.size() / 2];
    const size_t margin = static_cast<size_t>(rate / 100);
    EXPECT_NEAR(livetest::pitch_hz(middle, {beep.begin + margin, beep.end - margin}, rate), 600 + 100 * kClimbMs,
                3.0);
}

} // namespace
