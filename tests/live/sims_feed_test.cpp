// The simulators' feeds into a real host over loopback: an X-Plane
// emulator answering the panel's subscriptions (named, and found by its
// beacon), Condor's NMEA through a pseudo-terminal with its wind turned for
// version 2 and not for 3, Condor 3's UDP instruments beside it, and gpsd
// fed by gpsfake.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <filesystem>
#include <sstream>
#include <string>

#include "standard_atmosphere.h"
#include "live_panel.h"
#include "nmea_text.h"
#include "run_panelhost.h"
#include "sim_variables.h"
#include "xplane_emulator.h"
#include "xplane_packet.h"

namespace {

using livetest::LivePanel;
using livetest::nmea;
namespace sim = panelhost::sim;

double var(LivePanel &panel, const panelhost::SimVariable &v)
{
    return panelhost::get_variable(panel.host().variables(), v);
}

std::string feeds(LivePanel &panel)
{
    std::ostringstream out;
    panel.links().print_counts(out);
    return out.str();
}

// The accepted count of the first feed.
uint64_t accepted(LivePanel &panel)
{
    const std::string text = feeds(panel);
    const size_t at = text.find(" accepted ");
    return at == std::string::npos ? 0 : std::stoull(text.substr(at + 10));
}

// A glider circling right in a climb, as X-Plane's datarefs give it.
void fly_emulator(livetest::XplaneEmulator &xp)
{
    xp.set("sim/flightmodel/position/latitude", 46.5f);
    xp.set("sim/flightmodel/position/longitude", 7.25f);
    xp.set("sim/flightmodel/position/elevation", 1850.0f);
    xp.set("sim/flightmodel/position/indicated_airspeed", 52.0f);
    xp.set("sim/flightmodel/position/true_airspeed", 30.0f);
    xp.set("sim/flightmodel/position/vh_ind", 2.5f);
    xp.set("sim/cockpit2/gauges/indicators/turn_rate_heading_deg_pilot", 9.0f);
    xp.set("sim/cockpit2/gauges/indicators/slip_deg", 2.0f);
    // Heading north at 30 m/s, 10 m/s east over the ground: wind from 270.
    xp.set("sim/flightmodel/position/psi", 0.0f);
    xp.set("sim/flightmodel/position/groundspeed", static_cast<float>(std::hypot(30.0, 10.0)));
    xp.set("sim/flightmodel/position/hpath", static_cast<float>(std::atan2(10.0, 30.0) * 180 / M_PI));
    xp.set("sim/time/total_running_time_sec", 100.0f);
    // The avionics on: the electric turn indicator has power.
    xp.set("sim/cockpit2/switches/avionics_power_on", 1.0f);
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

// The three instruments as a panel given the live panel's variables
// directly shows them once the needles have settled.
std::string reference_instruments(LivePanel &panel)
{
    std::ostringstream s;
    s.precision(17);
    s << "load w27_vario\nload w27_turn\nload w27_airspeed\n";
    for (int id : {61, 65, 69, 70})
        s << "var " << id << " " << panel.host().variables().get(id) << "\n";
    s << "frame 200\nshow w27_vario\nshow w27_turn\nshow w27_airspeed\n";
    const auto run = testsupport::run_panelhost(s.str());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return instrument_lines(run.out);
}

void expect_emulated_flight(LivePanel &panel)
{
    EXPECT_NEAR(var(panel, sim::latitude), 46.5, 1e-6);
    EXPECT_NEAR(var(panel, sim::longitude), 7.25, 1e-6);
    EXPECT_NEAR(var(panel, sim::altitude), 1850, 1e-3);
    EXPECT_NEAR(var(panel, sim::airspeed), 52, 1e-3);
    EXPECT_NEAR(var(panel, sim::vertical_speed), 2.5, 0.01);
    EXPECT_NEAR(var(panel, sim::turn_rate), 9, 0.01);
    EXPECT_NEAR(var(panel, sim::slip), 0.25, 0.01);
    EXPECT_NEAR(var(panel, sim::wind_direction), 270, 0.01);
    EXPECT_NEAR(var(panel, sim::wind_speed), 10 * 3600 / 1852.0, 0.01);
}

TEST(XplaneFeed, EmulatorAnswersTheSubscriptionsAndThePanelShowsThem)
{
    livetest::XplaneEmulator xp;
    fly_emulator(xp);
    {
        panelhost::LiveSettings settings;
        settings.stall_after_s = 1.0;
        LivePanel panel(settings);
        panel.run("load w27_vario\nload w27_turn\nload w27_airspeed\nload routica_nav\nlisten xplane 127.0.0.1:" +
                  std::to_string(xp.port()) + "\n");
        ASSERT_TRUE(livetest::wait_until([&] { return accepted(panel) >= 20; })) << feeds(panel);
        panel.run("wait 2.5\nfeeds\nshow w27_vario\nshow w27_turn\nshow w27_airspeed\n");
        expect_emulated_flight(panel);

        // Every dataref asked for at a rate, each answered.
        const auto subscriptions = xp.subscriptions();
        EXPECT_EQ(subscriptions.size(), size_t(panelhost::xplane::kDatarefCount));
        for (const auto &[path, s] : subscriptions) {
            EXPECT_GE(s.frequency_hz, 1) << path;
            EXPECT_GT(s.answers, 0) << path;
        }
        EXPECT_EQ(xp.bad_requests(), 0);
        const std::string out = panel.take_output();
        // The needles stand where the same values set directly put them.
        EXPECT_EQ(instrument_lines(out), reference_instruments(panel));
        EXPECT_NE(instrument_lines(out).find("w27_airspeed"), std::string::npos) << out;
        EXPECT_NE(out.find("feed xplane udp:127.0.0.1:" + std::to_string(xp.port()) + " accepted "), std::string::npos)
            << out;
        EXPECT_NE(out.find(" rejected 0 "), std::string::npos) << out;
        EXPECT_NE(out.find(" s ago"), std::string::npos) << out;
        EXPECT_NE(panel.links().title_status().find("xplane udp:127.0.0.1:"), std::string::npos);

        // X-Plane restarts: its subscriptions are gone, the panel stalls,
        // then subscribes again and the values come back.
        const int requests = xp.requests();
        xp.restart();
        xp.set("sim/flightmodel/position/vh_ind", -1.5f);
        panel.run("wait 1.5\n");
        EXPECT_NE(panel.links().status().find("(xplane)"), std::string::npos) << panel.log();
        ASSERT_TRUE(livetest::wait_until([&] { return xp.requests() > requests; })) << "no new subscription";
        const uint64_t before = accepted(panel);
        ASSERT_TRUE(livetest::wait_until([&] { return accepted(panel) > before + 10; }));
        panel.run("wait 0.3\n");
        EXPECT_NEAR(var(panel, sim::vertical_speed), -1.5, 0.01);
        EXPECT_NE(panel.log().find("(xplane) again"), std::string::npos) << panel.log();
    }
    // The panel gone: every subscription ended.
    for (const auto &[path, s] : xp.subscriptions())
        EXPECT_EQ(s.frequency_hz, 0) << path << " still subscribed";
}

TEST(XplaneFeed, FoundByItsBeacon)
{
    livetest::XplaneEmulator xp;
    fly_emulator(xp);
    LivePanel panel;
    panel.run("listen xplane\n");
    EXPECT_NE(feeds(panel).find("(looking for X-Plane's beacon)"), std::string::npos) << feeds(panel);
    ASSERT_TRUE(livetest::wait_until([&] {
        xp.send_beacon();
        return xp.subscriptions().size() == size_t(panelhost::xplane::kDatarefCount);
    })) << "no subscription after the beacon";
    ASSERT_TRUE(livetest::wait_until([&] { return accepted(panel) >= 20; })) << feeds(panel);
    panel.run("wait 0.3\n");
    expect_emulated_flight(panel);
    EXPECT_NE(feeds(panel).find("(127.0.0.1:" + std::to_string(xp.port()) + " (X-Plane 12.1.0))"), std::string::npos)
        << feeds(panel);
}

// Answers to the panel's port from the X-Plane machine but another port (a
// program beside X-Plane, or one forging its answers): never read.
TEST(XplaneFeed, AnswersFromAnotherPortAreNotRead)
{
    livetest::XplaneEmulator xp;
    fly_emulator(xp);
    LivePanel panel;
    panel.run("listen xplane 127.0.0.1:" + std::to_string(xp.port()) + "\n");
    ASSERT_TRUE(livetest::wait_until([&] { return accepted(panel) >= 20; })) << feeds(panel);
    // A forged latitude from 127.0.0.1, a port of its own, a thousand a second.
    std::string forged = "RREF,";
    const int32_t index = panelhost::xplane::kLatitude;
    const float latitude = 10.0f;
    forged.append(reinterpret_cast<const char *>(&index), 4);
    forged.append(reinterpret_cast<const char *>(&latitude), 4);
    std::atomic<bool> forging = true;
    std::thread forger([&] {
        livetest::UdpSender sender(panel.links().bound_port(0));
        while (forging) {
            sender.send(forged);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const uint64_t before = accepted(panel);
    for (int k = 0; k < 50; ++k) {
        panel.run("wait 0.02\n");
        ASSERT_NEAR(var(panel, sim::latitude), 46.5, 1e-6) << "a forged answer was read";
    }
    forging = false;
    forger.join();
    // Only X-Plane's own answers (about 130 a second) were counted.
    EXPECT_LT(accepted(panel) - before, 400u) << feeds(panel);
}

// Condor 2's sentences: position, then LXWP0 with the wind "from" 90.
std::string condor_second(int second)
{
    const std::string t = "1200" + std::string(second < 10 ? "0" : "") + std::to_string(second) + ".00";
    return nmea("GPRMC," + t + ",A,4630.0000,N,00715.0000,E,40.0,10.0,010626,,,A") +
           nmea("GPGGA," + t + ",4630.0000,N,00715.0000,E,1,08,0.9,1500.0,M,47.0,M,,") +
           nmea("LXWP0,Y,120.0,1500.0,0.50,,,,,,10,90,18.52");
}

TEST(CondorFeed, WindTurnedForVersionTwoNotThree)
{
    for (const char *version : {"", " 2", " 3"}) {
        SCOPED_TRACE(std::string("version") + version);
        livetest::PseudoTerminal condor;
        LivePanel panel;
        panel.run("listen condor " + condor.serial_device() + version + "\n");
        int second = 0;
        ASSERT_TRUE(livetest::wait_until([&] {
            condor.send(condor_second(second++ % 60));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return accepted(panel) >= 6;
        }));
        panel.run("wait 0.2\n");
        EXPECT_NEAR(var(panel, sim::wind_direction), std::string(version) == " 3" ? 90 : 270, 1e-9);
        EXPECT_NEAR(var(panel, sim::wind_speed), 10, 1e-6);
        EXPECT_NEAR(var(panel, sim::latitude), 46.5, 1e-6);
        EXPECT_NEAR(var(panel, sim::vertical_speed), 0.5, 1e-6);
        // Condor's LXWP0 speed is the true airspeed; nothing sends the
        // indicated one here, so the dial shows it through the density at
        // the 1500 m the sentences give.
        EXPECT_NEAR(var(panel, sim::airspeed), panelhost::indicated_from_true(120 / 1.852, 1500), 0.5);
        EXPECT_NE(feeds(panel).find("; vario from LXWP0\n"), std::string::npos) << feeds(panel);
    }
}

TEST(CondorFeed, UdpInstrumentsBesideTheNmeaPosition)
{
    livetest::PseudoTerminal condor;
    LivePanel panel;
    panel.run("listen condor " + condor.serial_device() + " 3\nlisten condor-udp 0\n");
    livetest::UdpSender udp(panel.links().bound_port(0));
    const std::string datagram =
        "time=13.5\r\nairspeed=30\r\naltitude=1505\r\nvario=1.25\r\nevario=1.25\r\nnettovario=2.1\r\n"
        "compass=12\r\nslipball=0.125\r\nturnrate=-0.1\r\nbank=-0.4\r\nMC=1\r\n";
    int second = 0;
    ASSERT_TRUE(livetest::wait_until([&] {
        condor.send(condor_second(second++ % 60));
        udp.send(datagram);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return accepted(panel) >= 12;
    }));
    // Bad datagrams: counted, dropped.
    udp.send("airspeed=fast\r\n");
    udp.send("no pairs here");
    // Over the size limit: dropped whole, not its first 4096 bytes read.
    udp.send(datagram + std::string(65000 - datagram.size(), ';'));
    ASSERT_TRUE(livetest::wait_until([&] { return feeds(panel).find(" rejected 3 ") != std::string::npos; }))
        << feeds(panel);
    panel.run("wait 0.2\n");
    // One source: the position from NMEA, the instruments from UDP (its
    // vario, not LXWP0's, while the stream runs).
    // Condor's `airspeed` is true: the dial shows it through the density
    // at the altimeter's 1505 m, as any TAS.
    EXPECT_NEAR(var(panel, sim::latitude), 46.5, 1e-6);
    EXPECT_NEAR(var(panel, sim::airspeed), panelhost::indicated_from_true(30 * 3600 / 1852.0, 1505), 0.05);
    EXPECT_LT(var(panel, sim::airspeed), 30 * 3600 / 1852.0 - 1);
    EXPECT_NEAR(var(panel, sim::vertical_speed), 1.25, 0.01);
    EXPECT_NEAR(var(panel, sim::turn_rate), -0.1 * 180 / M_PI, 0.01);
    EXPECT_NEAR(var(panel, sim::slip), 0.5, 0.01);
    EXPECT_NEAR(var(panel, sim::wind_direction), 90, 1e-9);
    const std::string text = feeds(panel);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("feed condor " + condor.serial_device() + ":4800 + udp:127.0.0.1:"), std::string::npos) << text;
    EXPECT_NE(text.find("; vario from UDP vario\n"), std::string::npos) << text;
}

// The electronic vario switched to speed command: its `evario` swings with
// the pilot's speed command while the air and the glider stay the same.
// The needle follows `vario`, still; never `evario`.
TEST(CondorFeed, NeedleIgnoresTheSpeedCommandOnEvario)
{
    LivePanel panel;
    panel.run("listen condor-udp 0\n");
    livetest::UdpSender udp(panel.links().bound_port(0));
    const double speed_commands[] = {-4.5, 3.8, -2.0, 4.9, 0.0, -3.3, 2.2, -4.9};
    int sent = 0;
    double lowest = 100, highest = -100;
    for (int round = 0; round < 3; ++round) {
        for (const double command : speed_commands) {
            char datagram[160];
            std::snprintf(datagram, sizeof datagram,
                          "time=13.5\r\nairspeed=25\r\naltitude=1200\r\nvario=0.75\r\nevario=%.1f\r\n", command);
            udp.send(datagram);
            ++sent;
            ASSERT_TRUE(livetest::wait_until([&] { return accepted(panel) >= static_cast<uint64_t>(sent); }))
                << feeds(panel);
            panel.run("wait 0.05\n");
            const double needle = var(panel, sim::vertical_speed);
            lowest = std::min(lowest, needle);
            highest = std::max(highest, needle);
        }
    }
    EXPECT_NEAR(lowest, 0.75, 0.01);
    EXPECT_NEAR(highest, 0.75, 0.01);
    EXPECT_NE(feeds(panel).find("; vario from UDP vario\n"), std::string::npos) << feeds(panel);
}

bool have_gpsfake()
{
    return std::system("command -v gpsfake >/dev/null 2>&1") == 0;
}

int free_tcp_port()
{
    livetest::TcpServer probe;
    return probe.port();
}

TEST(GpsdFeed, GpsfakeFeedsThePanelThroughGpsd)
{
    if (!have_gpsfake())
        GTEST_SKIP() << "gpsfake is not installed (Debian packages gpsd and gpsd-clients)";
    const int port = free_tcp_port();
    const pid_t gpsfake = fork();
    ASSERT_GE(gpsfake, 0);
    if (gpsfake == 0) {
        setpgid(0, 0);
        const std::string path = std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin") + ":/usr/sbin:/sbin";
        setenv("PATH", path.c_str(), 1);
        execlp("gpsfake", "gpsfake", "-q", "-P", std::to_string(port).c_str(), "-c", "0.05",
               LIVE_TEST_DATA_DIR "/gpsfake-thermal.nmea", static_cast<char *>(nullptr));
        _exit(127);
    }
    struct Reap {
        pid_t pid;
        ~Reap()
        {
            kill(-pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } reap{gpsfake};

    LivePanel panel;
    panel.run("listen gpsd 127.0.0.1:" + std::to_string(port) + "\n");
    ASSERT_TRUE(livetest::wait_until([&] { return accepted(panel) >= 10; }, std::chrono::seconds(40))) << feeds(panel);
    panel.run("wait 0.2\n");
    // The log circles around 46.5 N 7.25 E climbing from 1200 m.
    EXPECT_NEAR(var(panel, sim::latitude), 46.5, 0.002);
    EXPECT_NEAR(var(panel, sim::longitude), 7.25, 0.003);
    EXPECT_GE(var(panel, sim::altitude), 1199.0);
    EXPECT_LE(var(panel, sim::altitude), 1245.0);
    const std::string text = feeds(panel);
    EXPECT_NE(text.find("feed gpsd tcp:127.0.0.1:" + std::to_string(port)), std::string::npos) << text;
    EXPECT_EQ(text.find(" ignored 0 "), std::string::npos) << "gpsd's other reports are ignored: " << text;
    EXPECT_NE(text.find(" rejected 0 "), std::string::npos) << text;
}

} // namespace
