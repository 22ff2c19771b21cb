// The panel's lamp switch kept in step with the sim's own switch: the
// wait-and-resend logic with a hand-made clock, then a thousand clicks on the
// flashlight against the X-Plane emulator (DREF packets, some lost) and
// against a FlightGear stand-in (the generic input protocol over UDP,
// answered by generic output packets carrying the switch).
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <sstream>
#include <thread>

#include "fgfs_packet.h"
#include "host_variables.h"
#include "live_panel.h"
#include "sim_switch.h"
#include "xplane_emulator.h"
#include "xplane_packet.h"

namespace {

using panelhost::SimSwitch;
using namespace std::chrono_literals;

// One step of the table: at `at_ms`, maybe a click (the state chosen) and
// the echo the sim sends; then what must hold.
struct Step {
    int at_ms;
    std::optional<bool> click;
    std::optional<bool> echo;
    int sends;                  // wishes sent so far
    std::optional<bool> shown;  // what update returns
};

TEST(SimSwitch, WaitsForTheEchoAndSendsAgain)
{
    const struct {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"echo comes and holds: done after the settle time",
         {{0, true, false, 1, true}, {50, {}, true, 1, true}, {400, {}, true, 1, true}}},
        {"a lost wish is sent again every 100 ms",
         {{0, true, false, 1, true}, {50, {}, false, 1, true}, {100, {}, false, 2, true}, {150, {}, false, 2, true},
          {200, {}, false, 3, true}, {250, {}, true, 3, true}, {600, {}, true, 3, true}}},
        {"a stale echo that matches, then the sim's older state: sent again",
         {{0, true, true, 1, true}, {100, {}, false, 2, true}, {150, {}, true, 2, true}, {500, {}, true, 2, true}}},
        {"two clicks: the second wish is the one kept",
         {{0, true, false, 1, true}, {20, false, true, 2, false}, {80, {}, false, 2, false},
          {500, {}, false, 2, false}}},
        {"no echo at all: the wish stands and is sent again",
         {{0, false, std::nullopt, 1, false}, {100, {}, std::nullopt, 2, false}, {1000, {}, std::nullopt, 3, false}}},
    };
    for (const auto &c : cases) {
        std::vector<bool> sent;
        SimSwitch sw([&sent](bool on) {
            sent.push_back(on);
            return true;
        });
        const auto t0 = SimSwitch::Clock::time_point{} + 1h;
        for (const Step &step : c.steps) {
            const auto now = t0 + std::chrono::milliseconds(step.at_ms);
            if (step.click)
                sw.choose(*step.click, now);
            const auto shown = sw.update(step.echo, now);
            EXPECT_EQ(shown, step.shown) << c.name << " at " << step.at_ms << " ms";
            EXPECT_EQ(static_cast<int>(sent.size()), step.sends) << c.name << " at " << step.at_ms << " ms";
            EXPECT_EQ(sw.sends(), sent.size()) << c.name;
        }
        // Every send carried the latest wish made before it.
        if (!sent.empty()) {
            EXPECT_EQ(sent.back(), *c.steps.back().shown) << c.name;
        }
    }
    // Once the echo has held the wish, the switch follows the sim again.
    SimSwitch sw([](bool) { return true; });
    const auto t0 = SimSwitch::Clock::time_point{} + 1h;
    sw.choose(true, t0);
    EXPECT_EQ(sw.update(true, t0 + 10ms), std::optional<bool>(true));
    EXPECT_EQ(sw.update(true, t0 + 400ms), std::optional<bool>(true));
    EXPECT_FALSE(sw.pending());
    EXPECT_EQ(sw.update(false, t0 + 500ms), std::nullopt);
}

double lamp(livetest::LivePanel &panel)
{
    return panel.host().variables().get(panelhost::kVarLamp);
}

// Clicks the flashlight `clicks` times with random gaps (none, so two clicks
// fall in one frame, up to 40 ms), checking every hundred clicks that once
// the panel is done waiting the sim's switch stands where the panel shows,
// and that is where the pilot's clicks put it.
void click_against(livetest::LivePanel &panel, const std::function<double()> &sim_switch, int clicks)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> gap_ms(0, 40);
    double expected = lamp(panel);
    for (int done = 0; done < clicks;) {
        std::ostringstream script;
        for (int i = 0; i < 100 && done < clicks; ++i, ++done) {
            script << "click tavo6 10 10\n";
            const int gap = gap_ms(random) / 10 * 10;
            if (gap > 0)
                script << "wait " << gap / 1000.0 << "\n";
            expected = expected != 0 ? 0 : 1;
        }
        panel.run(script.str());
        // The panel shows the pilot's choice at once, before the sim answers.
        EXPECT_EQ(lamp(panel), expected) << "after " << done << " clicks";
        bool settled = false;
        for (int i = 0; i < 100 && !settled; ++i) {
            panel.run("wait 0.05\n");
            settled = !panel.links().switch_pending() && sim_switch() == lamp(panel);
        }
        ASSERT_TRUE(settled) << "after " << done << " clicks the sim's switch is " << sim_switch() << ", the panel's "
                             << lamp(panel);
        ASSERT_EQ(lamp(panel), expected) << "after " << done << " clicks";
    }
}

TEST(SimSwitch, ThousandClicksAgainstXplane)
{
    const std::string path = panelhost::xplane::dataref_info(panelhost::xplane::kPanelSwitch).path;
    livetest::XplaneEmulator xp;
    xp.set("sim/flightmodel/position/latitude", 46.5f);
    xp.set("sim/flightmodel/position/longitude", 7.25f);
    xp.set(path, 1.0f);
    xp.lose_every_nth_dref(5);
    livetest::LivePanel panel;
    panel.run("load tavo6\nlisten xplane 127.0.0.1:" + std::to_string(xp.port()) + "\nwait 0.5\n");
    ASSERT_EQ(lamp(panel), 1.0);
    // A switch moved in X-Plane moves the panel's.
    xp.set(path, 0.0f);
    panel.run("wait 0.5\n");
    ASSERT_EQ(lamp(panel), 0.0);

    click_against(panel, [&] { return static_cast<double>(xp.value(path)); }, 1000);
    EXPECT_GT(xp.drefs(), 0);
    EXPECT_EQ(xp.bad_requests(), 0);
}

// FlightGear as the test sees it: reads the input protocol's lines on its
// input port and sends generic output packets, the switch last, to the
// panel twenty times a second and at once after each line it took. Drops
// every fifth input line, as a lossy network would.
class FgfsStandIn {
public:
    explicit FgfsStandIn(int panel_port) : sender_(panel_port)
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~FgfsStandIn()
    {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    int port() const { return port_; }
    double value() const { return on_ ? 1 : 0; }
    void set(bool on) { on_ = on; }
    int lines() const { return lines_; }
    int bad_lines() const { return bad_lines_; }

private:
    void send_state()
    {
        sender_.send(std::string("12.5,46.5,7.25,3000,914.4,50,52,-1,0,0,0,10,270,meters,") + (on_ ? "1" : "0") +
                     "\n");
    }
    void run()
    {
        auto next = std::chrono::steady_clock::now();
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 5) > 0) {
                char buffer[64];
                const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
                const std::string line(buffer, n > 0 ? static_cast<size_t>(n) : 0);
                if (line != "0\n" && line != "1\n") {
                    ++bad_lines_;
                } else if (++lines_ % 5 != 0) {
                    on_ = line[0] == '1';
                    send_state();
                }
            }
            if (std::chrono::steady_clock::now() >= next) {
                send_state();
                next += 50ms;
            }
        }
    }
    livetest::UdpSender sender_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> on_{true};
    std::atomic<int> lines_{0}, bad_lines_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(SimSwitch, ThousandClicksAgainstFlightgear)
{
    // The input port is known only once the stand-in is up, and the stand-in
    // needs the panel's port: a free port for the panel, found first.
    int panel_port = 0;
    {
        const int probe = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(probe, reinterpret_cast<sockaddr *>(&a), sizeof a);
        getsockname(probe, reinterpret_cast<sockaddr *>(&a), &len);
        panel_port = ntohs(a.sin_port);
        close(probe);
    }
    FgfsStandIn fgfs(panel_port);
    panelhost::LiveSettings settings;
    settings.fgfs_input = panelhost::FeedAddress{panelhost::FeedAddress::kUdp, "127.0.0.1", fgfs.port(), "", 0};
    livetest::LivePanel panel(settings);
    panel.run("load tavo6\nlisten fgfs " + std::to_string(panel_port) + "\nwait 0.5\n");
    ASSERT_EQ(lamp(panel), 1.0);
    fgfs.set(false);
    panel.run("wait 0.3\n");
    ASSERT_EQ(lamp(panel), 0.0);

    click_against(panel, [&] { return fgfs.value(); }, 1000);
    EXPECT_GT(fgfs.lines(), 0);
    EXPECT_EQ(fgfs.bad_lines(), 0);
}

TEST(SimSwitch, FlightgearPacketsWithAndWithoutTheSwitch)
{
    const struct {
        const char *line;
        bool ok;
        double panel_switch; // NaN: not carried
    } cases[] = {
        {"1.0,63.9,-22.6,3000,914.4,50,50,-1,0,0,0,14,250,feet\n", true, panelhost::kUnknown},
        {"1.0,63.9,-22.6,3000,914.4,50,50,-1,0,0,0,14,250,feet,1\n", true, 1},
        {"1.0,63.9,-22.6,3000,914.4,50,50,-1,0,0,0,14,250,feet,0\n", true, 0},
        {"1.0,63.9,-22.6,3000,914.4,50,50,-1,0,0,0,14,250,feet,2\n", false, 0},
        {"1.0,63.9,-22.6,3000,914.4,50,50,-1,0,0,0,14,250,feet,on\n", false, 0},
        {"1.0,63.9,-22.6,3000,914.4,50,50,-1,0,0,0,14,250,feet,1,1\n", false, 0},
    };
    for (const auto &c : cases) {
        panelhost::AircraftState state;
        double t = 0;
        std::string reason;
        ASSERT_EQ(panelhost::parse_fgfs_packet(c.line, state, t, reason), c.ok) << c.line << reason;
        if (!c.ok) {
            EXPECT_FALSE(reason.empty()) << c.line;
            continue;
        }
        if (std::isnan(c.panel_switch))
            EXPECT_TRUE(std::isnan(state.panel_switch)) << c.line;
        else
            EXPECT_EQ(state.panel_switch, c.panel_switch) << c.line;
    }
}

} // namespace
