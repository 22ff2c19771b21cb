// The real `panelhost window` under a real X server (Xvfb): found by its
// process id, clicked with the real pointer through xdotool, read back
// from the server through xwd and compared with the host's own picture of
// the same frame.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "image.h"
#include "panel_layout.h"
#include "temp_folder.h"
#include "x_session.h"

namespace windowtest {
namespace {

using namespace std::chrono_literals;

// The middles of the navigator's buttons, in its own background picture's
// pixels (its mouse rectangles), and that picture's size.
constexpr int kOnButtonX = 105, kOnButtonY = 30;
constexpr int kGoButtonX = 205, kGoButtonY = 31;
constexpr int kRightButtonX = 274, kDownButtonX = 194, kArrowButtonY = 284;
constexpr int kNavigatorSize = 315;

std::string first_line(const std::string &text)
{
    return text.substr(0, text.find('\n'));
}

// Lines "saved PATH" the host printed for the picture key.
std::vector<std::string> saved_pictures(const std::string &out)
{
    std::vector<std::string> paths;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("saved "))
            paths.push_back(line.substr(6));
    return paths;
}

class WindowUnderX : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(PANEL_EXAMPLE_WAYPOINTS, work.path() / "ROUTICA.dat");
        layout = panelhost::read_panel_layout(panelhost::default_layout_path());
        for (const auto &g : layout.gauges)
            if (g.module == "routica_nav")
                navigator = g;
        ASSERT_EQ(navigator.module, "routica_nav") << "the default layout places no navigator";
    }

    // Starts `panelhost window ARGS` and waits for its window to show.
    void start(const std::vector<std::string> &args = {})
    {
        std::vector<std::string> argv{PANELHOST_BINARY, "window"};
        argv.insert(argv.end(), args.begin(), args.end());
        host = std::make_unique<ChildProcess>(argv, x.environment(sanitizer_settings()), work.path(), "panelhost");
        // xdotool fails while no window is there yet.
        ASSERT_TRUE(wait_for([&] {
            try {
                window = first_line(x.run("xdotool search --onlyvisible --pid " + std::to_string(host->pid()) +
                                          " 2>/dev/null"));
            } catch (const std::runtime_error &) {
                window.clear();
            }
            return !window.empty();
        })) << host->err();
    }

    // A point of the navigator's picture on the panel, at 1:1.
    int nav_x(int x) const { return navigator.x + static_cast<int>(x * navigator.scale); }
    int nav_y(int y) const { return navigator.y + static_cast<int>(y * navigator.scale); }
    int on_x() const { return nav_x(kOnButtonX); }
    int on_y() const { return nav_y(kOnButtonY); }

    // The target's name in the navigator's status file (its fourth line).
    std::string target_name() const
    {
        std::ifstream in(work.path() / "ROUTICA.TGT");
        std::string line;
        for (int i = 0; i < 4 && std::getline(in, line);)
            ++i;
        return line.substr(0, line.find_last_not_of(' ') + 1);
    }

    bool navigator_powered() const
    {
        std::ifstream in(work.path() / "ROUTICA.MAX");
        std::string line;
        return std::getline(in, line) && line == "1";
    }

    void click(int x_in_window, int y_in_window) const
    {
        x.run("xdotool mousemove --window " + window + " " + std::to_string(x_in_window) + " " +
              std::to_string(y_in_window) + " click 1");
    }

    // Presses the picture key until a saved picture equals what the server
    // shows (a frame may change between the two reads); returns the
    // server's picture of that frame, or an empty one.
    Image matching_frame()
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            const size_t saved_before = saved_pictures(host->out()).size();
            x.run("xdotool key --window " + window + " s");
            if (!wait_for([&] { return saved_pictures(host->out()).size() > saved_before; }))
                break;
            const Image shown = x.capture(window);
            const Image drawn = read_png_file((work.path() / saved_pictures(host->out()).back()).string());
            if (count_differences(shown, drawn) == 0)
                return shown;
        }
        return {};
    }

    int end_with_escape()
    {
        // The window may be gone before xdotool sends the key's release.
        x.run("xdotool key --window " + window + " Escape 2>/dev/null || true");
        return host->wait_for_exit(60s).value_or(-1);
    }

    testsupport::TempFolder work;
    XServer x{work.path()};
    panelhost::PanelLayout layout;
    panelhost::GaugePlacement navigator;
    std::unique_ptr<ChildProcess> host;
    std::string window;
};

TEST_F(WindowUnderX, ClickOnSwitchesTheNavigatorOnAndTheServerShowsTheHostsPicture)
{
    start();
    const Image before = x.capture(window);
    ASSERT_EQ(before.width, layout.width);
    ASSERT_EQ(before.height, layout.height);

    click(on_x(), on_y());
    ASSERT_TRUE(wait_for([&] { return navigator_powered(); })) << host->err();

    const Image on = matching_frame();
    ASSERT_EQ(on.width, layout.width) << "no saved picture matched the window's contents";
    // The navigator's screen lit up.
    EXPECT_GT(count_differences(before, on, navigator.x, navigator.y, kNavigatorSize, kNavigatorSize), 1000);
    EXPECT_EQ(end_with_escape(), 0) << host->err();
}

TEST_F(WindowUnderX, ScaledWindowWithBarsStillHitsTheButton)
{
    start();
    // Twice the panel's size plus 100 pixels of height: the picture is
    // doubled with a 50-pixel bar above and below.
    const int w = 2 * layout.width, h = 2 * layout.height + 100;
    // At the screen's top left, so that the server holds all of it.
    x.run("xdotool windowmove " + window + " 0 0 windowsize " + window + " " + std::to_string(w) + " " +
          std::to_string(h));
    ASSERT_TRUE(wait_for([&] { return x.capture(window).width == w; }));

    // Just below the bar: the bar itself is not the panel.
    click(2 * on_x(), 49);
    click(2 * on_x() + 1, 50 + 2 * on_y() + 1);
    ASSERT_TRUE(wait_for([&] { return navigator_powered(); })) << host->err();
    EXPECT_EQ(end_with_escape(), 0) << host->err();
}

TEST_F(WindowUnderX, HeldArrowRepeatsEveryFrame)
{
    // Near 50:53N 6:15E the list by distance holds Kirchberg, Hohenfeld,
    // Steinbruch: one press of Down selects Hohenfeld, held it runs on to
    // the end of the list.
    std::ofstream(work.path() / "position.script") << "var 71 5654693.1\nvar 72 4886718345667\nframe\n";
    start({"--panel", panelhost::default_layout_path(), "--script", "position.script"});
    click(on_x(), on_y());
    ASSERT_TRUE(wait_for([&] { return navigator_powered(); })) << host->err();
    for (int page = 20; page < 24; ++page)
        click(nav_x(kRightButtonX), nav_y(kArrowButtonY));

    x.run("xdotool mousemove --window " + window + " " + std::to_string(nav_x(kDownButtonX)) + " " +
          std::to_string(nav_y(kArrowButtonY)) + " mousedown 1");
    // Held long enough for several frames even on a slow, sanitized build.
    std::this_thread::sleep_for(2s);
    x.run("xdotool mouseup 1");
    click(nav_x(kGoButtonX), nav_y(kGoButtonY));
    EXPECT_TRUE(wait_for([&] { return target_name() == "Steinbruch"; })) << target_name();
    EXPECT_EQ(end_with_escape(), 0) << host->err();
}

TEST_F(WindowUnderX, PointerIsAHandOverButtonsOnly)
{
    start();
    // The pointer's shape once the window has handled the move: the
    // picture key pressed after it is answered only after the move.
    auto shape_at = [&](int px, int py) {
        x.run("xdotool mousemove --window " + window + " " + std::to_string(px) + " " + std::to_string(py));
        const size_t saved = saved_pictures(host->out()).size();
        x.run("xdotool key --window " + window + " s");
        EXPECT_TRUE(wait_for([&] { return saved_pictures(host->out()).size() > saved; }));
        return x.cursor_image();
    };
    // The panel's top left corner holds no gauge.
    const auto arrow = shape_at(1, 1);
    const auto hand = shape_at(on_x(), on_y());
    ASSERT_FALSE(arrow.empty());
    EXPECT_NE(hand, arrow) << "no hand over the ON button";
    EXPECT_EQ(shape_at(2, 1), arrow) << "the hand stayed off the button";
    EXPECT_EQ(shape_at(on_x() + 1, on_y()), hand);
    EXPECT_EQ(end_with_escape(), 0) << host->err();
}

struct EndCase {
    const char *name;
    int signal; // 0: the Esc key
    friend std::ostream &operator<<(std::ostream &out, const EndCase &c) { return out << c.name; }
};

class WindowEnds : public WindowUnderX, public testing::WithParamInterface<EndCase> {};

TEST_P(WindowEnds, Cleanly)
{
    start();
    click(on_x(), on_y());
    ASSERT_TRUE(wait_for([&] { return navigator_powered(); })) << host->err();
    int status = -1;
    if (GetParam().signal == 0) {
        status = end_with_escape();
    } else {
        host->send_signal(GetParam().signal);
        status = host->wait_for_exit(60s).value_or(-1);
    }
    EXPECT_EQ(status, 0) << host->err();
    EXPECT_EQ(host->err(), "");
    // The navigator's last frame left its status files whole.
    EXPECT_TRUE(navigator_powered());
}

INSTANTIATE_TEST_SUITE_P(By, WindowEnds,
                         testing::Values(EndCase{"escape", 0}, EndCase{"sigterm", SIGTERM},
                                         EndCase{"sigint", SIGINT}),
                         [](const auto &info) { return std::string(info.param.name); });

// A free UDP port on the loopback address (free when asked; the host binds
// it right after).
int free_udp_port()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

void send_udp(int port, const std::string &packet)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr *>(&address), sizeof address);
    close(fd);
}

TEST_F(WindowUnderX, StalledFeedShowsInTheTitleAndOnThePanelUntilDataReturns)
{
    const int port = free_udp_port();
    start({"--fgfs", std::to_string(port), "--stall", "0.5", "--no-audio-vario"});
    const auto title = [&] { return x.run("xdotool getwindowname " + window); };
    const std::string stalled = "no data from udp:127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(wait_for([&] { return title().find(stalled) != std::string::npos; })) << title();
    // The panel itself carries the host's red NO DATA flag, full screen or not.
    const auto flag_pixels = [&] {
        long n = 0;
        for (uint32_t p : x.capture(window).pixels)
            n += p == 0xC81E1Eu;
        return n;
    };
    EXPECT_TRUE(wait_for([&] { return flag_pixels() > 2000; })) << flag_pixels();
    // Packets again: the title loses the warning, the panel its flag.
    const std::string packet = "100.0,50.5,6.1,3000,914.4,55,56,-10,-2.5,-9.8,0.1,14,250,feet\n";
    ASSERT_TRUE(wait_for([&] {
        send_udp(port, packet);
        return title().find("no data") == std::string::npos;
    })) << title();
    EXPECT_TRUE(wait_for([&] {
        send_udp(port, packet);
        return flag_pixels() == 0;
    })) << flag_pixels();
    EXPECT_EQ(end_with_escape(), 0) << host->err();
}

// The mapper's settings reach a live feed the same in every command that
// flies one: a steady FlightGear stream into `script` and into `window
// --script` shows the same gauges with each setting, and each setting shows
// in them. The settings are those a steady stream shows on these pages:
// --units (the stream itself says feet); --vario needs the airspeed to
// change and --wind another navigator page, which a stream timed by the
// machine's load would not show alike.
TEST_F(WindowUnderX, MapperSettingsHoldForLiveFeedsInEveryCommand)
{
    const std::string packet = "100.0,50.5,6.1,3000,914.4,55,56,-10,-2.5,-9.8,0.1,14,250,feet\n";
    const auto shown = [&](const std::vector<std::string> &command, const std::string &option) {
        const int port = free_udp_port();
        std::ofstream(work.path() / "live.script")
            << "panel " << panelhost::default_layout_path() << "\nlisten fgfs " << port << "\nframe\nclick routica_nav "
            << kOnButtonX << ' ' << kOnButtonY << "\nwait 3\nshow routica_nav\nshow w27_vario\nshow w27_airspeed\n";
        std::vector<std::string> argv{PANELHOST_BINARY};
        argv.insert(argv.end(), command.begin(), command.end());
        argv.push_back("--no-audio-vario");
        if (!option.empty())
            argv.push_back(option);
        ChildProcess run(argv, x.environment(sanitizer_settings()), work.path(), "live");
        std::optional<int> status;
        while (!status) {
            send_udp(port, packet);
            status = run.wait_for_exit(20ms);
        }
        EXPECT_EQ(*status, 0) << run.err();
        std::string lines;
        std::istringstream out(run.out());
        for (std::string line; std::getline(out, line);)
            if (line.starts_with("routica_nav ") || line.starts_with("w27_"))
                lines += line + "\n";
        return lines;
    };
    const std::vector<std::vector<std::string>> commands = {
        {"script", "live.script"},
        {"window", "--script", "live.script", "--exit-after-script"},
    };
    const std::string unset = shown(commands[0], "");
    EXPECT_NE(unset.find("routica_nav 1 string"), std::string::npos) << unset;
    for (const char *option : {"", "--units=imperial", "--units=metric"}) {
        SCOPED_TRACE(option);
        const std::string script = shown(commands[0], option);
        if (*option != '\0') {
            EXPECT_NE(script, unset) << "the setting shows nowhere";
        }
        for (size_t i = 1; i < commands.size(); ++i)
            EXPECT_EQ(shown(commands[i], option), script) << commands[i][0];
    }
}

TEST_F(WindowUnderX, ScriptPlaysPacedToThePanelClock)
{
    // Without --panel the script loads its own gauges.
    std::ofstream(work.path() / "demo.script") << "load routica_nav\nclick routica_nav " << kOnButtonX << ' ' << kOnButtonY << "\n"
                                               << "frame\nadvance 1500\nframe\nadvance 1500\nframe\n"
                                               << "picture routica_nav nav.png\n";
    const auto begin = std::chrono::steady_clock::now();
    host = std::make_unique<ChildProcess>(
        std::vector<std::string>{PANELHOST_BINARY, "window", "--script", "demo.script", "--exit-after-script"},
        x.environment(sanitizer_settings()), work.path(), "panelhost");
    ASSERT_EQ(host->wait_for_exit(120s).value_or(-1), 0) << host->err();
    // Three seconds of panel time take at least three seconds on screen.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 3s);
    EXPECT_TRUE(navigator_powered());
    EXPECT_TRUE(std::filesystem::exists(work.path() / "nav.png"));
}

TEST_F(WindowUnderX, ScriptErrorNamesTheLineAndEndsWithStatus2)
{
    std::ofstream(work.path() / "bad.script") << "frame\nsoar away\n";
    host = std::make_unique<ChildProcess>(
        std::vector<std::string>{PANELHOST_BINARY, "window", "--script", "bad.script"}, x.environment(sanitizer_settings()),
        work.path(), "panelhost");
    ASSERT_EQ(host->wait_for_exit(120s).value_or(-1), 2);
    EXPECT_NE(host->err().find("bad.script:2: unknown command 'soar'"), std::string::npos) << host->err();
}

struct NoDisplayCase {
    const char *name;
    std::vector<std::string> set;
    const char *message;
    friend std::ostream &operator<<(std::ostream &out, const NoDisplayCase &c) { return out << c.name; }
};

std::vector<std::string> with_sanitizer_settings(std::vector<std::string> set)
{
    for (const std::string &s : sanitizer_settings())
        set.push_back(s);
    return set;
}

class WindowWithoutDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(WindowWithoutDisplay, SaysSoAndEndsWithStatus2)
{
    testsupport::TempFolder work;
    ChildProcess host({PANELHOST_BINARY, "window"},
                      environment_with(with_sanitizer_settings(GetParam().set),
                                       {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}),
                      work.path(), "panelhost");
    ASSERT_EQ(host.wait_for_exit(60s).value_or(-1), 2);
    EXPECT_NE(host.err().find(GetParam().message), std::string::npos) << host.err();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowWithoutDisplay,
    testing::Values(NoDisplayCase{"unset", {}, "no display"},
                    // A display number no server listens on.
                    NoDisplayCase{"unreachable", {"DISPLAY=:65000"}, "cannot open the X display ':65000'"}),
    [](const auto &info) { return std::string(info.param.name); });

struct BadInputCase {
    const char *name;
    std::vector<std::string> args;
    const char *message;
    friend std::ostream &operator<<(std::ostream &out, const BadInputCase &c) { return out << c.name; }
};

class WindowBadInput : public testing::TestWithParam<BadInputCase> {};

// Faults in what the user names are reported before any window opens.
TEST_P(WindowBadInput, NamesTheFileAndEndsWithStatus2)
{
    testsupport::TempFolder work;
    std::ofstream(work.path() / "bad.panel") << "panel 400 300\ngauge routica_nav 0 0\nwindow 1\n";
    ChildProcess host(
        [&] {
            std::vector<std::string> argv{PANELHOST_BINARY, "window"};
            argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
            return argv;
        }(),
        environment_with(with_sanitizer_settings({}), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}),
        work.path(), "panelhost");
    ASSERT_EQ(host.wait_for_exit(60s).value_or(-1), 2);
    EXPECT_NE(host.err().find(GetParam().message), std::string::npos) << host.err();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowBadInput,
    testing::Values(BadInputCase{"faulty_layout", {"--panel", "bad.panel"}, "bad.panel:3:"},
                    BadInputCase{"missing_layout", {"--panel", "none.panel"}, "none.panel"},
                    BadInputCase{"missing_script", {"--script", "none.script"}, "cannot open script 'none.script'"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace windowtest
