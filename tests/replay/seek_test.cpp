// Seeking a replayed flight through the real host: `seek T1` and then on to
// T2 (by `fly` forward or another `seek` back) is byte-identical to a
// straight replay to T2: what `show` prints for every gauge, the whole-panel
// picture and both status files. The pilot's presses are part of the
// flight's course: a seek back to before a press takes it back, so the
// straight replay compared keeps only the presses up to the earliest moment
// sought since they were made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run_panelhost.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HostRun;
using testsupport::TempFolder;

const fs::path kDemo = PANEL_DEMO_DIR;
const fs::path kShared = PANEL_SHARED_DATA_DIR;
const char *const kGauges[] = {"routica_nav", "w27_vario", "w27_turn", "w27_airspeed", "tavo6"};

std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A flight and the pilot's presses on it, each at its flight time.
struct Flight {
    fs::path log, waypoints;
    double length_s;
    std::vector<std::pair<double, std::string>> presses;
};

// The presses of a script of `press` and `fly` lines (the demo's).
std::vector<std::pair<double, std::string>> presses_of(const std::string &script)
{
    std::vector<std::pair<double, std::string>> presses;
    std::istringstream in(script);
    std::string line;
    double t = 0;
    while (std::getline(in, line)) {
        if (line.starts_with("fly "))
            t += std::stod(line.substr(4));
        else if (line.starts_with("press "))
            presses.emplace_back(t, line);
    }
    return presses;
}

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// The lines that load the panel and the flight, then play it to `end_s`
// with the presses made up to `pressed_until_s`.
std::string played(const Flight &f, double pressed_until_s, double end_s)
{
    std::string script = std::string("panel ") + PANEL_LAYOUT + "\nflight " + f.log.string() + "\n";
    double t = 0;
    for (const auto &[at, press] : f.presses) {
        if (at > pressed_until_s || at > end_s)
            break;
        if (at > t)
            script += "fly " + number(at - t) + "\n";
        t = std::max(t, at);
        script += press + "\n";
    }
    if (end_s > t)
        script += "fly " + number(end_s - t) + "\n";
    return script;
}

// What the panel shows, labelled: `show` of every gauge and a picture.
std::string look(const std::string &label)
{
    std::string lines = "echo @ " + label + "\n";
    for (const char *g : kGauges)
        lines += std::string("show ") + g + "\n";
    return lines + "picture " + label + ".png\n";
}

struct Panel {
    std::map<std::string, std::string> shows; // by label
    std::map<std::string, std::string> pictures;
    std::string max, target;
};

Panel run(const Flight &f, const std::string &script, const std::vector<std::string> &labels,
          const std::vector<std::string> &env = {})
{
    TempFolder folder;
    fs::copy_file(f.waypoints, folder.path() / "ROUTICA.dat");
    const HostRun r = testsupport::run_panelhost(script, folder, env);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Panel p;
    std::string *current = nullptr;
    for (const std::string &line : r.lines()) {
        if (line.starts_with("@ "))
            current = &p.shows[line.substr(2)];
        else if (current != nullptr)
            *current += line + "\n";
    }
    for (const std::string &label : labels)
        p.pictures[label] = read_file(folder.path() / (label + ".png"));
    p.max = read_file(folder.path() / "ROUTICA.MAX");
    p.target = read_file(folder.path() / "ROUTICA.TGT");
    return p;
}

// One journey: play to `played_s`, then each step in turn (a seek to a
// flight time, or a fly on by seconds), looking at the panel after each.
struct Step {
    bool seek;
    double s;
};

// `env`: for the seeking run only (the straight ones need no checkpoints).
void expect_journey(const Flight &f, double played_s, const std::vector<Step> &steps,
                    const std::vector<std::string> &env = {})
{
    std::string script = played(f, played_s, played_s);
    double now = played_s, pressed_until = played_s;
    struct Look {
        std::string label;
        double pressed_until, at;
    };
    std::vector<Look> looks;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        if (step.seek) {
            script += "seek " + number(step.s) + "\n";
            now = step.s;
            pressed_until = std::min(pressed_until, now);
        } else {
            script += "fly " + number(step.s) + "\n";
            now += step.s;
        }
        looks.push_back({"step" + std::to_string(i), pressed_until, now});
        script += look(looks.back().label);
    }
    std::vector<std::string> labels;
    for (const Look &l : looks)
        labels.push_back(l.label);
    SCOPED_TRACE(script);
    const Panel sought = run(f, script, labels, env);
    for (size_t i = 0; i < looks.size(); ++i) {
        const Look &l = looks[i];
        SCOPED_TRACE(l.label + " at " + number(l.at) + " s");
        const Panel straight = run(f, played(f, l.pressed_until, l.at) + look(l.label), {l.label});
        EXPECT_EQ(sought.shows.at(l.label), straight.shows.at(l.label));
        EXPECT_TRUE(sought.pictures.at(l.label) == straight.pictures.at(l.label)) << "the pictures differ";
        EXPECT_FALSE(straight.pictures.at(l.label).empty());
        if (i + 1 == looks.size()) {
            EXPECT_EQ(sought.max, straight.max);
            EXPECT_EQ(sought.target, straight.target);
        }
    }
}

// Seeks to random moments: back and then forward (T1 < T2), forward and
// then back (T2 < T1), and ahead of what was played.
void expect_random_seeks(const Flight &f, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> moment(1.0, f.length_s - 1.0);
    const auto pair = [&] {
        double a = moment(random), b = moment(random);
        return std::make_pair(std::min(a, b), std::max(a, b));
    };
    {
        SCOPED_TRACE("T1 < T2");
        const auto [t1, t2] = pair();
        expect_journey(f, f.length_s, {{true, t1}, {false, t2 - t1}});
    }
    {
        SCOPED_TRACE("T2 < T1");
        const auto [t2, t1] = pair();
        expect_journey(f, f.length_s, {{true, t1}, {true, t2}, {false, 30.25}});
    }
    {
        SCOPED_TRACE("ahead of the played part, then back into it");
        const auto [t1, t2] = pair();
        expect_journey(f, t1 / 2, {{true, t2}, {true, t1}, {false, 12.5}});
    }
}

Flight demo_flight()
{
    return {kDemo / "demo.igc", kDemo / "ROUTICA.dat", 0, presses_of(read_file(kDemo / "demo.script"))};
}

TEST(SeekTest, DemoFlightLandsWhereAStraightReplayIs)
{
    Flight f = demo_flight();
    f.length_s = 3850;
    expect_random_seeks(f, 20261214);
}

TEST(SeekTest, RealFlightLandsWhereAStraightReplayIs)
{
    for (const char *name : {"apf-bug554.igc", "euregio9.dat"})
        if (!fs::exists(kShared / name))
            GTEST_SKIP() << "real data not found: " << (kShared / name).string();
    // 2 h 49 min; the navigator on, then paged through its pages.
    Flight f{kShared / "apf-bug554.igc", kShared / "euregio9.dat", 10140,
             {{0, "press routica_nav ON"}, {900, "press routica_nav RIGHT"}, {2400, "press routica_nav RIGHT"},
              {2401, "press routica_nav GO"}, {6000, "press routica_nav LEFT"}}};
    expect_random_seeks(f, 554);
}

// With a budget small enough that the older checkpoints thin out again and
// again, seeks back into the thinned part, across a press, still land on
// the straight replay's bytes.
TEST(SeekTest, ThinnedCheckpointsStillLandExactly)
{
    Flight f = demo_flight();
    f.length_s = 3850;
    const std::vector<std::string> thin = {"PANELHOST_CHECKPOINT_BYTES_PER_HOUR=300000"};
    expect_journey(f, 3800, {{true, 123.4}, {false, 40}, {true, 2011.7}, {false, 7.25}}, thin);
    expect_journey(f, 3000, {{true, 1333.3}, {true, 377}, {false, 602}}, thin);
}

// A seek back to before a press takes the press back; flying on from
// there, the flight goes on without it, also past the moment it was made.
TEST(SeekTest, SeekBackTakesAPressBack)
{
    Flight f = demo_flight();
    f.presses = {{0, "press routica_nav ON"}, {200, "press routica_nav RIGHT"}, {200, "press routica_nav RIGHT"}};
    expect_journey(f, 400, {{true, 150.5}, {false, 100}, {true, 390}});
}

TEST(SeekTest, TimesAreFlightSecondsOrClockTimes)
{
    Flight f = demo_flight();
    TempFolder folder;
    fs::copy_file(f.waypoints, folder.path() / "ROUTICA.dat");
    const std::string prelude = std::string("panel ") + PANEL_LAYOUT + "\nflight " + f.log.string() + "\n";
    const HostRun clock = testsupport::run_panelhost(prelude + "seek 0:16:40.5\n" + look("a") + "seek 1000.5\n" +
                                                         look("b"),
                                                     folder);
    ASSERT_EQ(clock.exit_code, 0) << clock.err;
    const std::string out = clock.out;
    const size_t b = out.find("@ b");
    EXPECT_EQ(out.substr(out.find("@ a") + 3, b - out.find("@ a") - 3), out.substr(b + 3));

    struct Bad {
        const char *time;
    } bad[] = {{"-1"}, {"1:2:3"}, {"0:60:00"}, {"0:00:60"}, {"x"}, {"1e9"}, {"0:10"}};
    for (const Bad &c : bad) {
        const HostRun r = testsupport::run_panelhost(prelude + "seek " + c.time + "\n", folder);
        EXPECT_EQ(r.exit_code, 2) << c.time;
        EXPECT_NE(r.err.find("script.txt:3: seek '" + std::string(c.time) + "' is not flight seconds or H:MM:SS"),
                  std::string::npos)
            << r.err;
    }
    const HostRun no_flight = testsupport::run_panelhost("seek 10\n", folder);
    EXPECT_EQ(no_flight.exit_code, 2);
    EXPECT_NE(no_flight.err.find("script.txt:1: no flight loaded"), std::string::npos) << no_flight.err;
}

} // namespace

namespace {

// `panelhost run` with seeks in its script, headless and served (paced at
// the served replay's speed): the CSV, the status files and the pictures of
// the telling moments are those of a straight run. A seek back cuts the CSV
// back and removes the pictures taken since (flying on writes them again),
// and takes back a press made after it.
TEST(SeekTest, RunKeepsTheRecordOfAStraightFlight)
{
    TempFolder folder;
    folder.write("straight.script", "press routica_nav ON\nfly 660.5\n");
    folder.write("sought.script", "press routica_nav ON\nfly 950\npress routica_nav RIGHT\nfly 100\n"
                                  "seek 0:05:00\nfly 120\nseek 1200\nseek 600.25\nfly 60.25\n");
    const auto fly = [&](const std::string &name, const std::string &script, std::vector<std::string> extra) {
        std::vector<std::string> args = {"run", "--script", script + ".script", "--out", name};
        args.insert(args.end(), extra.begin(), extra.end());
        const HostRun r = testsupport::run_panelhost(args, folder.path());
        EXPECT_EQ(r.exit_code, 0) << r.err;
    };
    fly("straight", "straight", {});
    const fs::path a = folder.path() / "straight";
    EXPECT_GT(read_file(a / "flight.csv").size(), 600u * 100);
    std::vector<std::string> pictures_a;
    for (const auto &e : fs::directory_iterator(a / "pictures"))
        pictures_a.push_back(e.path().filename().string());
    std::sort(pictures_a.begin(), pictures_a.end());
    EXPECT_GE(pictures_a.size(), 3u);

    struct Way {
        const char *name;
        std::vector<std::string> args;
    } ways[] = {
        {"headless", {}},
        {"served", {"--serve", "127.0.0.1:0", "--speed", "256"}},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        fly(way.name, "sought", way.args);
        const fs::path b = folder.path() / way.name;
        EXPECT_TRUE(read_file(a / "flight.csv") == read_file(b / "flight.csv")) << "the CSVs differ";
        EXPECT_EQ(read_file(a / "ROUTICA.MAX"), read_file(b / "ROUTICA.MAX"));
        EXPECT_EQ(read_file(a / "ROUTICA.TGT"), read_file(b / "ROUTICA.TGT"));
        std::vector<std::string> pictures_b;
        for (const auto &e : fs::directory_iterator(b / "pictures"))
            pictures_b.push_back(e.path().filename().string());
        std::sort(pictures_b.begin(), pictures_b.end());
        ASSERT_EQ(pictures_a, pictures_b);
        for (const std::string &p : pictures_a)
            EXPECT_TRUE(read_file(a / "pictures" / p) == read_file(b / "pictures" / p)) << p;
    }
}

} // namespace
