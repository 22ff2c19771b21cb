// The recorded FlightGear flight streamed over loopback UDP into a real
// host while its script waits in real time: the navigator's position page,
// the vario, the turn needle and the airspeed follow the packets; malformed
// packets in between change nothing and are counted; a silent feed is
// reported until packets come back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "fly_live.h"
#include "live_panel.h"
#include "run_panelhost.h"

namespace {

using livetest::LivePanel;
using livetest::UdpSender;
using Words = panelhost::ScriptRunner::Words;

constexpr const char *kRecording = SHARED_DATA_DIR "/fgfs-c172p.txt";

// Skips the calling test, naming the file, when the recording is not there.
#define SKIP_WITHOUT_RECORDING()                                                    \
    if (!std::filesystem::exists(kRecording))                                      \
    GTEST_SKIP() << "recorded FlightGear flight not found: " << kRecording

std::vector<std::string> recorded_packets()
{
    std::ifstream in(kRecording);
    std::vector<std::string> packets;
    std::string line;
    while (std::getline(in, line))
        if (!line.starts_with("#"))
            packets.push_back(line);
    return packets;
}

std::vector<double> numbers(const std::string &packet)
{
    std::vector<double> v;
    std::istringstream in(packet);
    std::string field;
    while (std::getline(in, field, ','))
        v.push_back(std::strtod(field.c_str(), nullptr));
    return v;
}

// The navigator's "%3d:%05.2f H" text for an angle in degrees.
std::string angle_text(double degrees, char positive, char negative)
{
    const double minutes = std::abs(degrees) * 60;
    int d = static_cast<int>(minutes / 60);
    double m = minutes - 60 * d;
    if (m > 59.99)
        ++d, m = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%3d:%05.2f %c", d, m, degrees >= 0 ? positive : negative);
    return text;
}

// The lines `show NAME` printed for the three instruments.
std::string instrument_lines(const std::string &output)
{
    std::istringstream in(output);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.starts_with("w27_"))
            kept += line + "\n";
    return kept;
}

// The string the navigator shows on its second line.
std::string second_line(const std::string &output)
{
    const std::string key = "routica_nav 2 string \"";
    const size_t at = output.rfind(key);
    if (at == std::string::npos)
        return "";
    const size_t end = output.find("\"\n", at + key.size());
    return output.substr(at + key.size(), end - at - key.size());
}

// The instruments as a panel shows them when the variables are given
// directly and the needles have settled.
std::string reference_instruments(double v61, double v65, double v69, double v70)
{
    std::ostringstream s;
    s.precision(17);
    s << "load w27_vario\nload w27_turn\nload w27_airspeed\n"
      << "var 61 " << v61 << "\nvar 65 " << v65 << "\nvar 69 " << v69 << "\nvar 70 " << v70 << "\n"
      << "frame 200\nshow w27_vario\nshow w27_turn\nshow w27_airspeed\n";
    const auto run = testsupport::run_panelhost(s.str());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return instrument_lines(run.out);
}

constexpr const char *kShowInstruments = "show w27_vario\nshow w27_turn\nshow w27_airspeed\n";
// Position page, cursor on latitude, longitude and altitude in turn.
constexpr const char *kShowPosition =
    "show routica_nav\nclick routica_nav 194 284\nframe\nshow routica_nav\nclick routica_nav 194 284\nframe\n"
    "show routica_nav\nclick routica_nav 119 284\nclick routica_nav 119 284\nframe\n";

TEST(FgfsFeed, RecordedFlightDrivesTheGauges)
{
    SKIP_WITHOUT_RECORDING();
    panelhost::LiveSettings settings;
    settings.stall_after_s = 0.8;
    // The plain vario (--vario plain): the needle shows the packet's
    // vertical speed itself; the compensation is the state mapper's tests'.
    settings.mapper.total_energy = false;
    LivePanel panel(settings);
    std::vector<std::string> packets = recorded_packets();
    ASSERT_EQ(packets.size(), 548u);

    panel.run("load w27_vario\nload w27_turn\nload w27_airspeed\nload routica_nav\nlisten fgfs 0\n"
              "click routica_nav 108 31\nframe\nclick routica_nav 38 284\nclick routica_nav 38 284\n");
    UdpSender sender(panel.links().bound_port(0));
    size_t sent = 0;
    auto received = [&] {
        return livetest::wait_until([&] {
            std::ostringstream counts;
            panel.links().print_counts(counts);
            return counts.str().find(" accepted " + std::to_string(sent) + " ") != std::string::npos;
        });
    };
    // send N: the next packets up to packet N (from 1), each as FlightGear
    // sends it, until the source has taken them all.
    panel.command("send", [&](const Words &w) {
        const size_t upto = std::stoul(w[0]);
        // In bursts the socket's receive buffer holds.
        while (sent < upto) {
            for (size_t burst = 0; burst < 20 && sent < upto; ++burst, ++sent)
                sender.send(packets[sent] + "\n");
            ASSERT_TRUE(received());
        }
    });

    for (size_t checkpoint : {60u, 300u, 548u}) {
        SCOPED_TRACE("packet " + std::to_string(checkpoint));
        panel.run("send " + std::to_string(checkpoint) + std::string("\nwait 2.2\n") + kShowInstruments + kShowPosition);
        const std::string out = panel.take_output();

        const std::vector<double> p = numbers(packets[checkpoint - 1]);
        const auto &vars = panel.host().variables();
        const double fps_to_ms = 0.3048;
        EXPECT_DOUBLE_EQ(vars.get(61), p[5]);
        EXPECT_NEAR(vars.get(65), p[7] * fps_to_ms * 256, 1e-9);
        EXPECT_NEAR(vars.get(69), p[10] * 128, 1e-9);
        // The gyro (standard-rate turns of 3 deg/s), or the yaw rate where it
        // reads more: the gyro stands at its stop or lags.
        const double gyro_degps = p[8] * 3;
        EXPECT_NEAR(vars.get(70), (std::abs(p[9]) > std::abs(gyro_degps) ? p[9] : gyro_degps) * 120, 1e-9);
        EXPECT_EQ(instrument_lines(out), reference_instruments(vars.get(61), vars.get(65), vars.get(69), vars.get(70)));

        // The three views of the position page, in order.
        std::vector<std::string> seconds;
        for (size_t at = out.find("routica_nav 0 "); at != std::string::npos; at = out.find("routica_nav 0 ", at + 1))
            seconds.push_back(second_line(out.substr(0, out.find("routica_nav 12", at) + 40)));
        ASSERT_EQ(seconds.size(), 3u);
        EXPECT_EQ(seconds[0], angle_text(p[1], 'N', 'S'));
        EXPECT_EQ(seconds[1], angle_text(p[2], 'E', 'W'));
        char altitude[32];
        std::snprintf(altitude, sizeof altitude, "    %5.0f ft", p[4] / 0.3048);
        EXPECT_EQ(seconds[2], altitude);

        if (checkpoint == 300) {
            // Malformed packets: counted, dropped, nothing moves.
            const std::vector<std::string> bad = {
                "1.0,63.9,-22.6,3000,914.4,50,50,-1,0,0,0,14,250\n",                // 13 fields
                "1.0,63.9,-22.6,3000,914.4,fast,50,-1,0,0,0,14,250,feet\n",         // text
                "1.0,63.9,-22.6,3000,914.4,50,50,nan,0,0,0,14,250,feet\n",          // NaN
                "1.0,95.0,-22.6,3000,914.4,50,50,-1,0,0,0,14,250,feet\n",           // latitude 95
            };
            for (const std::string &b : bad)
                sender.send(b);
            ASSERT_TRUE(livetest::wait_until([&] {
                std::ostringstream counts;
                panel.links().print_counts(counts);
                return counts.str().find(" rejected 4 ") != std::string::npos;
            }));
            const std::string before_vars = instrument_lines(out);
            panel.run(std::string("wait 0.5\n") + kShowInstruments);
            EXPECT_EQ(instrument_lines(panel.take_output()), before_vars);
            EXPECT_NEAR(vars.get(65), p[7] * fps_to_ms * 256, 1e-9);
        }
    }

    // Silence: reported once it lasts, the last values kept; then back.
    const double vario = panel.host().variables().get(65);
    panel.run("wait 1.5\n");
    EXPECT_NE(panel.log().find("no data from udp:127.0.0.1:"), std::string::npos) << panel.log();
    EXPECT_NE(panel.links().status().find("no data from"), std::string::npos);
    EXPECT_EQ(panel.host().variables().get(65), vario);
    packets.push_back(packets.back());
    panel.run("send 549\nwait 0.3\nfeeds\n");
    EXPECT_NE(panel.log().find(" again"), std::string::npos) << panel.log();
    EXPECT_TRUE(panel.links().status().empty());
    EXPECT_NE(panel.take_output().find("accepted 549 rejected 4 ignored 0"), std::string::npos);
}

// Flying live headless: frames until the time is up, the whole panel kept
// as a picture, the counts at the end; a driver that says stop ends it.
TEST(FgfsFeed, FlyLiveKeepsThePanelPicture)
{
    SKIP_WITHOUT_RECORDING();
    LivePanel panel;
    panel.run("panel " EXAMPLES_DIR "/glider.panel\nlisten fgfs 0\n");
    UdpSender sender(panel.links().bound_port(0));
    sender.send(recorded_packets().at(100) + "\n");

    const std::string picture = (std::filesystem::current_path() / "live.png").string();
    std::ostringstream err;
    panelhost::FlyLiveOptions options;
    options.seconds = 1.5;
    options.picture = picture;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(panelhost::fly_live(panel.runner(), panel.links(), options, err), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_NE(err.str().find("accepted 1 rejected 0"), std::string::npos) << err.str();
    std::ifstream png(picture, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_FALSE(std::filesystem::exists(picture + ".part"));
    EXPECT_DOUBLE_EQ(panel.host().variables().get(61), numbers(recorded_packets().at(100))[5]);

    options = {};
    int asked = 0;
    options.keep_going = [&] { return ++asked < 3; };
    EXPECT_EQ(panelhost::fly_live(panel.runner(), panel.links(), options, err), 0);
    EXPECT_EQ(asked, 3);
}

} // namespace
