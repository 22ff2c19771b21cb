// NMEA 0183 of our own making through each way in - UDP, a TCP server the
// host connects to, a pseudo-terminal as the serial line - drives the
// navigator's position and the vario in a real host; sentences with bad
// checksums are counted and dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "live_commands.h"
#include "live_panel.h"
#include "nmea_text.h"
#include "sim_variables.h"

namespace {

using livetest::LivePanel;
using livetest::nmea;

std::string counts(LivePanel &panel)
{
    std::ostringstream out;
    panel.links().print_counts(out);
    return out.str();
}

bool counted(LivePanel &panel, const std::string &what)
{
    return livetest::wait_until([&] { return counts(panel).find(what) != std::string::npos; });
}

class NmeaFeed : public ::testing::TestWithParam<const char *> {};

TEST_P(NmeaFeed, DrivesPositionAndVario)
{
    const std::string kind = GetParam();
    LivePanel panel;
    panel.run("load w27_vario\nload routica_nav\n");

    std::unique_ptr<livetest::UdpSender> udp;
    std::unique_ptr<livetest::TcpServer> tcp;
    std::unique_ptr<livetest::PseudoTerminal> pty;
    std::function<void(const std::string &)> send;
    if (kind == "udp") {
        panel.run("listen nmea udp:0\n");
        udp = std::make_unique<livetest::UdpSender>(panel.links().bound_port(0));
        send = [&](const std::string &s) { udp->send(s); };
    } else if (kind == "tcp") {
        tcp = std::make_unique<livetest::TcpServer>();
        panel.run("listen nmea tcp:127.0.0.1:" + std::to_string(tcp->port()) + "\n");
        ASSERT_TRUE(tcp->accept_client());
        send = [&](const std::string &s) { tcp->send(s); };
    } else {
        pty = std::make_unique<livetest::PseudoTerminal>();
        panel.run("listen nmea " + pty->serial_device() + ":38400\n");
        send = [&](const std::string &s) { pty->send(s); };
    }

    // A fix at 50:30.000 N 7:15.500 E, 1200 m, climbing 2.5 m/s; then a
    // sentence moving it far away whose checksum is wrong.
    send(nmea("GPRMC,101500,A,5030.000,N,00715.500,E,045.0,270.0,131226,,,A"));
    send(nmea("GPGGA,101500,5030.000,N,00715.500,E,1,09,0.8,1200.0,M,47.0,M,,"));
    send(nmea("LXWP0,Y,95.0,1150.0,2.50,2.50,2.50,2.50,2.50,2.50,270,250,20.0"));
    send(nmea("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00"));
    std::string corrupt = nmea("GPRMC,101501,A,1030.000,S,10715.500,W,045.0,270.0,131226,,,A");
    corrupt[corrupt.size() - 3] = corrupt[corrupt.size() - 3] == '0' ? '1' : '0';
    send(corrupt);
    ASSERT_TRUE(counted(panel, "accepted 3 rejected 1 ignored 1")) << counts(panel);

    // The position page, after a recompute.
    panel.run("click routica_nav 108 31\nframe\nclick routica_nav 38 284\nclick routica_nav 38 284\n"
              "wait 2.2\nshow routica_nav\nclick routica_nav 194 284\nframe\nshow routica_nav\n");
    const std::string out = panel.take_output();
    EXPECT_NE(out.find("routica_nav 2 string \" 50:30.00 N\""), std::string::npos) << out;
    EXPECT_NE(out.find("routica_nav 2 string \"  7:15.50 E\""), std::string::npos) << out;
    const auto &vars = panel.host().variables();
    EXPECT_NEAR(get_variable(vars, panelhost::sim::vertical_speed), 2.5, 1e-9);
    EXPECT_NEAR(get_variable(vars, panelhost::sim::latitude), 50.5, 1e-9);
    EXPECT_NEAR(get_variable(vars, panelhost::sim::airspeed), 95.0 / 1.852, 1e-9);

    if (tcp) {
        // The server goes away and comes back: the host connects again.
        tcp->drop_client();
        ASSERT_TRUE(tcp->accept_client());
        send(nmea("LXWP0,Y,95.0,1150.0,-1.25,,,,,,270,250,20.0"));
        ASSERT_TRUE(counted(panel, "accepted 4 ")) << counts(panel);
        panel.run("wait 0.1\n");
        EXPECT_NEAR(get_variable(vars, panelhost::sim::vertical_speed), -1.25, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, NmeaFeed, ::testing::Values("udp", "tcp", "serial"),
                         [](const auto &info) { return std::string(info.param); });

// A TCP server that never answers does not hold up the end of the feed.
TEST(NmeaFeedErrors, SilentServerDoesNotHoldUpTheEnd)
{
    std::string error;
    const auto address = panelhost::parse_nmea_address("tcp:10.255.255.1:4353", error);
    ASSERT_TRUE(address.has_value()) << error;
    const auto start = std::chrono::steady_clock::now();
    {
        panelhost::FeedReader reader(*address, [](std::string_view) {});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(NmeaFeedErrors, BadSpecsAreScriptErrors)
{
    struct Case {
        const char *line;
        const char *message;
    };
    for (const Case &c : {Case{"listen nmea /dev/panel-test-no-such-tty", "cannot open /dev/panel-test-no-such-tty"},
                          Case{"listen nmea /dev/null", "not a serial line"},
                          Case{"listen nmea bogus", "expected udp:PORT"},
                          Case{"listen gps udp:0", "unknown feed 'gps'"},
                          Case{"wait -1", "wait '-1'"},
                          Case{"wait soon", "not a decimal number"}}) {
        std::istringstream in(std::string(c.line) + "\n");
        std::ostringstream err;
        panelhost::Host host(PANEL_MODULE_DIR);
        std::ostringstream out, log;
        panelhost::ScriptRunner runner(host, out);
        panelhost::LiveLinks links(runner.loop(), log);
        panelhost::add_live_commands(runner, links);
        EXPECT_EQ(runner.run(in, "bad.script", err), 2) << c.line;
        EXPECT_TRUE(err.str().starts_with("bad.script:1: ")) << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

} // namespace
