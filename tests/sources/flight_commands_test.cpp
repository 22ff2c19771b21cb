// Flights through the real host, as a user scripts them: `flight`, `fly`
// and `press` with the real turn point file and the real flight logs, and
// the messages for logs and commands that cannot be flown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "flight_log.h"
#include "igc_reader.h"
#include "run_panelhost.h"
#include "standard_atmosphere.h"

namespace {

namespace fs = std::filesystem;
using testsupport::great_circle_km;

const fs::path kData = SOURCES_TEST_DATA_DIR;

std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixes of a log, and the position at a flight time by straight lines
// between them (the reference the panel's smooth replay is held to).
class Track {
public:
    explicit Track(const fs::path &path)
    {
        std::ostringstream warnings;
        fixes_ = panelhost::read_igc(path.string(), warnings).fixes;
    }
    const std::vector<panelhost::IgcFix> &fixes() const { return fixes_; }
    double duration_s() const { return fixes_.back().time_s - fixes_.front().time_s; }
    // The fix pair around flight time t and the share of the way.
    std::pair<size_t, double> at(double t_s) const
    {
        const double time = fixes_.front().time_s + t_s;
        size_t i = 0;
        while (i + 2 < fixes_.size() && fixes_[i + 1].time_s <= time)
            ++i;
        const double u = std::clamp((time - fixes_[i].time_s) / (fixes_[i + 1].time_s - fixes_[i].time_s), 0.0, 1.0);
        return {i, u};
    }
    double latitude_min(double t_s) const { return lerp(t_s, &panelhost::IgcFix::latitude_deg) * 60; }
    double longitude_min(double t_s) const { return lerp(t_s, &panelhost::IgcFix::longitude_deg) * 60; }
    double lerp(double t_s, double panelhost::IgcFix::*field) const
    {
        const auto [i, u] = at(t_s);
        return fixes_[i].*field + (fixes_[i + 1].*field - fixes_[i].*field) * u;
    }

private:
    std::vector<panelhost::IgcFix> fixes_;
};

// The output's blocks, each after an "@ LABEL" echo: the lines up to the next label.
std::map<std::string, std::vector<std::string>> blocks(const testsupport::HostRun &run)
{
    std::map<std::string, std::vector<std::string>> out;
    std::vector<std::string> *current = nullptr;
    for (const std::string &line : run.lines()) {
        if (line.starts_with("@ "))
            current = &out[line.substr(2)];
        else if (current != nullptr)
            current->push_back(line);
    }
    return out;
}

// The value of a `show` line "NAME INDEX KIND V..." (the last number, or the text).
std::string shown(const std::vector<std::string> &block, const std::string &prefix)
{
    for (const std::string &line : block)
        if (line.starts_with(prefix + " "))
            return line.substr(prefix.size() + 1);
    return "";
}
double last_number(const std::string &text)
{
    return std::stod(text.substr(text.find_last_of(' ') + 1));
}
// " 51:06.07 N" as signed minutes.
double readout_minutes(std::string text)
{
    text = text.substr(text.find('"') + 1);
    const double degrees = std::stod(text.substr(0, text.find(':')));
    const double minutes = std::stod(text.substr(text.find(':') + 1, 5));
    const double value = degrees * 60 + minutes;
    return text.find_first_of("SW") != std::string::npos ? -value : value;
}

const char *const kAllGauges = "load routica_nav\nload w27_vario\nload w27_turn\nload w27_airspeed\nload tavo6\n";

class RealFlight : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kData / "apf-bug554.igc") || !fs::exists(kData / "new_zealand.igc"))
            GTEST_SKIP() << "real flight data not found in " << kData;
    }
};

// The position page follows the flight: latitude and longitude as flown
// (within the 2 s between the unit's readouts), every ten minutes.
TEST_F(RealFlight, PositionPageShowsWhereTheFlightIs)
{
    const Track track(kData / "apf-bug554.igc");
    std::ostringstream s;
    s << kAllGauges << "flight " << (kData / "apf-bug554.igc").string() << "\n"
      << "fly 1\npress routica_nav ON\nfly 3\npress routica_nav LEFT\npress routica_nav LEFT\n";
    // The panel clock jumps to a few seconds before each moment; the
    // flight follows the clock.
    const uint64_t start_ms = static_cast<uint64_t>(track.fixes().front().time_s * 1000);
    std::vector<double> times;
    for (double t = 600; t < track.duration_s(); t += 600) {
        times.push_back(t);
        s << "clock " << start_ms + static_cast<uint64_t>(t - 6) * 1000 << "\nfly 6\necho @ lat " << t << "\nshow routica_nav\npress routica_nav DOWN\nfly 3\n"
          << "echo @ lon " << t << "\nshow routica_nav\npress routica_nav UP\n";
    }
    testsupport::TempFolder folder;
    folder.write("ROUTICA.dat", read_file(kData / "euregio9.dat"));
    const auto run = testsupport::run_panelhost(s.str(), folder, {}, {"--fps", "2"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto b = blocks(run);
    ASSERT_EQ(b.size(), 2 * times.size()) << run.out.substr(0, 2000);
    for (double t : times) {
        const std::string label = std::to_string(static_cast<int>(t));
        SCOPED_TRACE("flight time " + label);
        ASSERT_EQ(shown(b.at("lat " + label), "routica_nav 1 string"), "\"Latitude\"");
        ASSERT_EQ(shown(b.at("lon " + label), "routica_nav 1 string"), "\"Longitude\"");
        const double lat = readout_minutes(shown(b.at("lat " + label), "routica_nav 2 string"));
        const double lon = readout_minutes(shown(b.at("lon " + label), "routica_nav 2 string"));
        // Shown to 0.01'; read at most 2 s before the show; a glider covers
        // under 0.05' in that time.
        double best_lat = 1e9, best_lon = 1e9;
        for (double back = 0; back <= 2.5; back += 0.25) {
            best_lat = std::min(best_lat, std::fabs(lat - track.latitude_min(t - back)));
            best_lon = std::min(best_lon, std::fabs(lon - track.longitude_min(t + 3 - back)));
        }
        EXPECT_LT(best_lat, 0.011) << lat;
        EXPECT_LT(best_lon, 0.011) << lon;
    }
}

// The turn point the flight passes closest to, picked on the name page at
// the start: the unit says "Close To" and "Arrival!" where the flight
// passes it, the status files follow the flight, and the instruments move
// as a glider's do.
TEST_F(RealFlight, CloseToAndArrivalWhereTheFlightPassesAPoint)
{
    const Track track(kData / "apf-bug554.igc");
    const std::string dat = read_file(kData / "euregio9.dat");
    const auto points = testsupport::read_turn_points(dat);
    const testsupport::TurnPoint *goal = nullptr;
    double closest = 1e9, passage_s = 0;
    for (const auto &p : points)
        for (const auto &f : track.fixes()) {
            const double d = great_circle_km(f.latitude_deg * 60, f.longitude_deg * 60, p.latitude_min, p.longitude_min);
            if (d < closest)
                closest = d, goal = &p, passage_s = f.time_s - track.fixes().front().time_s;
        }
    ASSERT_LT(closest, 0.4);
    std::vector<std::string> names;
    for (const auto &p : points)
        names.push_back(p.name);
    std::sort(names.begin(), names.end());
    const long position = std::find(names.begin(), names.end(), goal->name) - names.begin();

    // Twenty minutes of the flight around the passage: the clock jumps to
    // its start, the unit is switched on and the point picked there.
    const double from_s = std::max(0.0, passage_s - 900), to_s = std::min(track.duration_s(), passage_s + 300);
    std::ostringstream s;
    s << kAllGauges << "flight " << (kData / "apf-bug554.igc").string() << "\n"
      << "clock " << static_cast<uint64_t>((track.fixes().front().time_s + from_s) * 1000) << "\n"
      << "fly 1\npress routica_nav ON\nfly 3\n";
    for (int i = 0; i < 3; ++i)
        s << "press routica_nav RIGHT\n";
    for (long i = 0; i < position; ++i)
        s << "press routica_nav DOWN\n";
    s << "press routica_nav GO\n";
    constexpr double kStep = 4;
    int steps = 0;
    for (double t = from_s + 4 + kStep; t < to_s; t += kStep, ++steps)
        s << "fly " << kStep << "\necho @ " << steps << "\nshow routica_nav\nshow w27_vario\nshow w27_turn\n"
          << "show w27_airspeed\n";
    s << "clock " << static_cast<uint64_t>((track.fixes().back().time_s - 10) * 1000) << "\nfly 100\nfly 100\n";
    testsupport::TempFolder folder;
    folder.write("ROUTICA.dat", dat);
    const auto run = testsupport::run_panelhost(s.str(), folder, {}, {"--fps", "2"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto b = blocks(run);
    ASSERT_EQ(b.size(), static_cast<size_t>(steps));

    int close_to = 0, arrival = 0, turning = 0, climbing = 0, sinking = 0, flying = 0;
    for (int k = 0; k < steps; ++k) {
        const double t = from_s + 4 + kStep * (k + 1);
        const auto &block = b.at(std::to_string(k));
        SCOPED_TRACE("flight time " + std::to_string(t));
        ASSERT_EQ(shown(block, "routica_nav 2 string"), "\"" + goal->name + "\"");
        // The distance at the unit's last readout, up to 2 s before.
        double near_km = 1e9, far_km = 0;
        for (double back = 0; back <= 2.5; back += 0.5) {
            const double d = great_circle_km(track.latitude_min(t - back), track.longitude_min(t - back),
                                             goal->latitude_min, goal->longitude_min);
            near_km = std::min(near_km, d), far_km = std::max(far_km, d);
        }
        const std::string title = shown(block, "routica_nav 1 string");
        if (title == "\"Close To\"") {
            ++close_to;
            EXPECT_LT(near_km, 2.05);
            EXPECT_GT(far_km, 0.45);
        } else if (title == "\"Arrival!\"") {
            ++arrival;
            EXPECT_LT(near_km, 0.55);
        } else {
            EXPECT_EQ(title, "\"Navigate to\"");
            EXPECT_GT(far_km, 1.95);
        }
        // The needles: turn needle leaning in the circles, the vario both
        // ways, the airspeed needle at flying speeds in the air.
        const double turn_deg = last_number(shown(block, "w27_turn 1 sprite"));
        const double vario_deg = last_number(shown(block, "w27_vario 1 sprite"));
        const double kmh = last_number(shown(block, "w27_airspeed 1 needle"));
        turning += std::fabs(turn_deg) >= 15;
        climbing += vario_deg < -21;  // above 1 m/s up
        sinking += vario_deg > 21;
        flying += kmh > 60;
        EXPECT_LT(kmh, 260);
    }
    EXPECT_GT(close_to, 0);
    EXPECT_GT(arrival, 0);
    EXPECT_GT(turning, 0);
    EXPECT_GT(climbing, 0);
    EXPECT_GT(sinking, 0);
    EXPECT_GT(flying, steps / 2);
    // Flown past the end: said once.
    const std::string out = run.out;
    const size_t said = out.find("the variables stay at the last fix");
    ASSERT_NE(said, std::string::npos);
    EXPECT_EQ(out.find("the variables stay at the last fix", said + 1), std::string::npos);
    // The status files follow the flight to its last fix: the distance and
    // bearing from there to the point (ROUTICA.MAX lines 3 and 4), the
    // point's position (ROUTICA.TGT lines 2 and 3).
    auto lines_of = [&](const char *name) {
        std::istringstream in(folder.read(name));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    const auto max = lines_of("ROUTICA.MAX"), tgt = lines_of("ROUTICA.TGT");
    ASSERT_EQ(max.size(), 7u);
    ASSERT_EQ(tgt.size(), 4u);
    const auto &last = track.fixes().back();
    const double km = great_circle_km(last.latitude_deg * 60, last.longitude_deg * 60, goal->latitude_min,
                                      goal->longitude_min);
    EXPECT_EQ(max[0], "1");
    EXPECT_NEAR(std::stod(max[2]), km, 0.06 + 0.003 * km);
    EXPECT_LT(testsupport::angle_between(std::stod(max[3]),
                                         testsupport::initial_bearing_deg(last.latitude_deg * 60, last.longitude_deg * 60,
                                                                          goal->latitude_min, goal->longitude_min)),
              1.5);
    EXPECT_NEAR(std::stod(tgt[1]), goal->latitude_min, 0.02);
    EXPECT_NEAR(std::stod(tgt[2]), goal->longitude_min, 0.02);
    EXPECT_EQ(tgt[3], goal->name);
}

// new_zealand.igc carries TAS and VAT: the vario shows the VAT as flown,
// interpolated between fixes, and the airspeed needle the TAS as indicated
// at the pressure altitude.
TEST_F(RealFlight, VarioAndAirspeedFromTheLogsOwnInstruments)
{
    const Track track(kData / "new_zealand.igc");
    std::ostringstream s;
    s << "load w27_vario\nload w27_airspeed\nflight " << (kData / "new_zealand.igc").string() << "\n";
    std::vector<double> times;
    for (double t = 1800.5; t < 1800.5 + 600; t += 37) {
        s << "fly " << (times.empty() ? t : t - times.back()) << "\necho @ " << times.size()
          << "\nshow w27_vario\nshow w27_airspeed\n";
        times.push_back(t);
    }
    const auto run = testsupport::run_panelhost(s.str(), testsupport::TempFolder(), {}, {"--fps", "2"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto b = blocks(run);
    ASSERT_EQ(b.size(), times.size());
    for (size_t k = 0; k < times.size(); ++k) {
        const auto &block = b.at(std::to_string(k));
        const double vat = track.lerp(times[k], &panelhost::IgcFix::vat_ms);
        const double tas = track.lerp(times[k], &panelhost::IgcFix::tas_kmh);
        const double ias = panelhost::indicated_from_true(tas, track.lerp(times[k], &panelhost::IgcFix::pressure_altitude_m));
        SCOPED_TRACE("t " + std::to_string(times[k]) + " VAT " + std::to_string(vat) + " TAS " + std::to_string(tas));
        // Within 2 m/s the needle turns 21 degrees per m/s, up for climb.
        if (std::fabs(vat) < 2) {
            EXPECT_NEAR(last_number(shown(block, "w27_vario 1 sprite")), -21 * vat, 1e-6);
        }
        // Knots as delivered, km/h on the dial.
        EXPECT_NEAR(last_number(shown(block, "w27_airspeed 1 needle")), ias / 1.852 * 1.8531833984418435, 1e-6);
    }
}

// Logs and commands that cannot be flown stop the script with the file and
// line at fault; damaged lines of a log are reported and skipped.
TEST(FlightCommands, FaultsAreNamed)
{
    struct Case {
        const char *name;
        std::string log;
        std::string script;
        int exit_code;
        std::vector<std::string> messages;
    };
    const std::string good = "B1200005106070N00623988EA0076000760\nB1200045106170N00623988EA0076000760\n";
    const Case cases[] = {
        {"damaged lines skipped", "AXX\nB1200005106070N00623988EA0076000760\nB12000\nB1200045106170N00623988EA0076000760\n",
         "flight f.igc\nfly 10\n", 0, {"f.igc:3: B record cut short"}},
        {"no B records", "AXX\nHFDTE010203\n", "load w27_vario\nflight f.igc\n", 2,
         {"script.txt:2: f.igc: no usable fix"}},
        {"times out of order", good + "B1100005106070N00623988EA0076000760\n", "flight f.igc\n", 2,
         {"script.txt:1: f.igc:3: time 11:00:00 runs back from 12:00:04"}},
        {"missing log", good, "flight nowhere.igc\n", 2, {"script.txt:1: nowhere.igc: cannot open"}},
        {"fly first", good, "fly 10\n", 2, {"script.txt:1: no flight loaded"}},
        {"fly backwards", good, "flight f.igc\nfly -1\n", 2, {"script.txt:2: fly '-1' is not a number of seconds"}},
        {"press unknown button", good, "load routica_nav\npress routica_nav OFF\n", 2,
         {"script.txt:2: gauge 'routica_nav' has no button 'OFF'; its buttons are ON, GO, LEFT, UP, DOWN, RIGHT"}},
        {"press on a gauge without buttons", good, "load w27_turn\npress w27_turn ON\n", 2,
         {"script.txt:2: gauge 'w27_turn' has no named buttons"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        folder.write("f.igc", c.log);
        const auto run = testsupport::run_panelhost(c.script, folder);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        for (const std::string &m : c.messages)
            EXPECT_NE(run.err.find(m), std::string::npos) << run.err;
    }
}

// The lamp is the pilot's: the flight switches it on at its start, a press
// on the flashlight switches it off, and the flight leaves it off.
TEST(FlightCommands, LampPressedOffStaysOffWhileFlying)
{
    testsupport::TempFolder folder;
    folder.write("f.igc", "B1200005106070N00623988EA0076000760\nB1200405106170N00623988EA0076000760\n");
    const auto run = testsupport::run_panelhost("load tavo6\nflight f.igc\nfly 1\nshow tavo6\npress tavo6 LAMP\n"
                                                "events\nfly 10\nshow tavo6\n",
                                                folder);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto lines = run.lines();
    std::vector<std::string> icons;
    for (const std::string &l : lines)
        if (l.starts_with("tavo6 ") && l.find(" icon ") != std::string::npos)
            icons.push_back(l);
    ASSERT_EQ(icons.size(), 2u) << run.out;
    EXPECT_NE(icons[0], icons[1]) << run.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "event 66241 0"), lines.end()) << run.out;
}

// Frames inside a `fly` are not drawn, its last one is: a picture taken
// after `fly` is of the gauge where the flight stopped, the same as when
// every frame is drawn.
TEST(FlightCommands, PictureAfterFlyIsTheLastFrame)
{
    const auto twenty_times = [](const std::string &line) {
        std::string lines;
        for (int i = 0; i < 20; ++i)
            lines += line;
        return lines;
    };
    testsupport::TempFolder folder;
    // A 3 m/s climb: the vario needle stands off zero at the end.
    folder.write("f.igc", "B1200005106070N00623988EA0076000760\nB1201005106170N00623988EA0106001060\n");
    const auto run = testsupport::run_panelhost("load w27_vario\nflight f.igc\nfly 20\npicture w27_vario fly.png\n"
                                                "flight f.igc\n" + twenty_times("fly 1\n") +
                                                    "picture w27_vario steps.png\n",
                                                folder);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_GT(folder.read("fly.png").size(), 100u);
    EXPECT_EQ(folder.read("fly.png"), folder.read("steps.png"));
}

} // namespace
