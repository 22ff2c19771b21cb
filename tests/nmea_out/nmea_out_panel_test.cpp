// The NMEA output of a flying panel: read back by the panel's own NMEA
// reader against the instruments' variables, and followed by a real gpsd
// connected to `panelhost run --nmea-out tcp:PORT` as a glide computer is.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "flarm_sentences.h"
#include "flarm_writer.h"
#include "nmea_outputs.h"
#include "nmea_sentences.h"
#include "nmea_test_support.h"
#include "panel_host.h"
#include "run_panelhost.h"
#include "script_runner.h"
#include "sim_variables.h"
#include "temp_folder.h"

using namespace panelhost;
using nmeatest::free_port;
using nmeatest::split_sentences;

namespace {

// The synthetic flight: from 12:00:00 UTC on 14 Dec 2026, one fix a second,
// due north at 0.013 minutes of latitude a second (24.1 m/s) from
// 47 deg 0.000 N, 8 deg 0.000 E, climbing 2 m/s from 1000 m.
constexpr int kStartS = 12 * 3600;
// Thirteen thousandths of a minute is a whole number of the steps an IGC fix can hold, so the
// recorded latitudes carry no rounding error and can be compared closely.
constexpr double kMinutesPerS = 0.013;
constexpr double kClimbMs = 2.0;

// Writes one fix a second with both ends included, so 120 gives 121 fixes. The degrees are a fixed
// 47, which holds only while the minutes stay under 60, that is up to 4615 s at this speed.
std::string synthetic_igc(int seconds)
{
    std::ostringstream igc;
    // The B records carry only a time of day; the HFDTE line supplies the date, 14 Dec 2026, that
    // the full UTC needs.
    igc << "AXXXNMEATEST\r\nHFDTE141226\r\n";
    for (int t = 0; t <= seconds; ++t) {
        const int tod = kStartS + t;
        // Rounded rather than cut, because a product that lands a hair under a whole thousandth
        // would otherwise lose one. At t = 100 this is 1300, printed as 01300.
        const long lat_thousandths = std::lround((0 + kMinutesPerS * t) * 1000); // minutes past 47 deg
        const int alt = 1000 + static_cast<int>(kClimbMs * t);
        char line[64];
        // At t = 100 the record is B1201404701300N00800000EA0120001200: the time 12:01:40, 47 deg
        // 01.300 N, 8 deg E, a valid fix, then 1200 m as both pressure and GPS altitude.
        std::snprintf(line, sizeof line, "B%02d%02d%02d47%05ldN00800000EA%05d%05d\r\n", tod / 3600, tod / 60 % 60,
                      tod % 60, lat_thousandths, alt, alt);
        igc << line;
    }
    return igc.str();
}

// The same straight line the fixes lie on, so it also holds for a position interpolated between
// two fixes. For 12:01:40 it gives 47 + 1.3 / 60 = 47.021667 degrees.
double expected_latitude(double seconds_of_day)
{
    return 47.0 + kMinutesPerS * (seconds_of_day - kStartS) / 60.0;
}

// Tries for about ten seconds, 200 times 50 ms, because a panel started as another process needs
// time to open its port. The caller owns the descriptor returned and must close it; -1 means
// nothing ever listened.
int connect_when_listening(int port)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        // A fresh socket for each attempt, since the state of one whose connect failed is not
        // specified.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            return fd;
        close(fd);
        usleep(50000);
    }
    return -1;
}

// Waits up to ms for the first bytes and then reads on until the line is quiet for 20 ms, so it
// can return well before ms is over, or after it while data keeps coming. A closed connection ends
// it too, with whatever had arrived.
std::string read_for(int fd, int ms)
{
    std::string got;
    char buffer[8192];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, ms) > 0) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<size_t>(n));
        ms = 20;
    }
    return got;
}

TEST(NmeaOutPanel, ThePanelsOwnReaderFindsTheInstrumentsInTheStream)
{
    testsupport::WorkingFolder folder;
    folder.write("f.igc", synthetic_igc(120));
    Host host(PANEL_MODULE_DIR);
    FrameLoop loop(host);
    std::ostringstream out, err;
    ScriptRunner runner(loop, out);
    FlightOptions options;
    options.fps = 1; // `fly 1` is one frame: the sentences it sends are of that frame
    // A fixed wind gives the wind fields of LXWP0 a known source to be compared with below.
    options.mapper.wind = FixedWind{250, 15};
    NmeaOutputs nmea;
    const int port = free_port();
    nmea.open("tcp:" + std::to_string(port));
    // The mapper is hooked up before options is handed to add_flight_commands, so the hook is in
    // place even if the options are copied there. The attach has to come last, because the UTC
    // clock is built from the player that call returns.
    nmea.listen_to(options.mapper);
    const auto player = add_flight_commands(runner, options, err);
    nmea.attach(loop, replay_utc_clock(player));
    std::istringstream load("load w27_vario\nflight f.igc\nfly 10\n");
    ASSERT_EQ(runner.run(load, "<test>", err), 0) << err.str();
    const int client = connect_when_listening(port);
    ASSERT_GE(client, 0);
    int checked = 0;
    for (int step = 0; step < 10; ++step) {
        // Past the stream's periods, so this frame sends every sentence.
        usleep(1100 * 1000 / 5);
        // The 220 ms above already outlast the fifth of a second between LXWP0 sentences and the
        // tenth between positions. Steps 0 and 5 wait a further second, which also passes the
        // once-a-second repeat of a held state.
        if (step % 5 == 0)
            usleep(1000 * 1000);
        std::istringstream fly("fly 1\n");
        ASSERT_EQ(runner.run_lines(fly, "<test>", err), 0) << err.str();
        const std::string text = read_for(client, 1000);
        // Declared inside the loop, so a sentence missing from this frame cannot be covered by
        // values left from the step before.
        AircraftState rmc, gga, lx;
        VarioSamples samples;
        bool have_rmc = false, have_gga = false, have_lx = false;
        for (const std::string &s : split_sentences(text)) {
            ASSERT_FALSE(nmea_checked_body(s).empty()) << s;
            if (s.starts_with("$GPRMC"))
                have_rmc = read_rmc(s, rmc);
            else if (s.starts_with("$GPGGA"))
                have_gga = read_gga(s, gga);
            else if (s.starts_with("$LXWP0"))
                have_lx = read_lxwp0(s, lx, {}, &samples);
        }
        ASSERT_TRUE(have_lx) << text;
        EXPECT_TRUE(have_rmc && have_gga) << text;
        const HostVariables &vars = host.variables();
        // LXWP0 gives speeds in km/h with one decimal, so half a step is 0.05 km/h, or 0.027
        // knots. The wind speed below has the same bound.
        EXPECT_NEAR(lx.indicated_airspeed_kt, get_variable(vars, sim::airspeed), 0.05 / 1.852 + 1e-6);
        ASSERT_EQ(samples.count, 6);
        // Of the six vario samples the last is the newest, so it is the one to match the needle's
        // variable now.
        EXPECT_NEAR(samples.ms[5], get_variable(vars, sim::vertical_speed), 0.005 + 1.0 / 256);
        EXPECT_NEAR(lx.wind_from_deg, get_variable(vars, sim::wind_direction), 0.5);
        EXPECT_NEAR(lx.wind_speed_kt, get_variable(vars, sim::wind_speed), 0.05 / 1.852 + 1e-6);
        if (have_rmc && have_gga) {
            EXPECT_NEAR(rmc.latitude_deg, get_variable(vars, sim::latitude), 1e-6);
            EXPECT_NEAR(rmc.longitude_deg, get_variable(vars, sim::longitude), 1e-6);
            EXPECT_NEAR(gga.altitude_m, get_variable(vars, sim::altitude), 0.01);
            EXPECT_NEAR(rmc.ground_speed_ms, kMinutesPerS * 1852, 0.3);
            // The position checks are skipped when a sentence is missing, so they are counted:
            // without the minimum of five after the loop, the test could pass having compared
            // hardly any positions.
            ++checked;
        }
    }
    EXPECT_GE(checked, 5);
    close(client);
}

TEST(NmeaOutPanel, ASeekJumpsTheStreamAndAPausedReplayHoldsIt)
{
    testsupport::WorkingFolder folder;
    folder.write("f.igc", synthetic_igc(200));
    Host host(PANEL_MODULE_DIR);
    FrameLoop loop(host);
    std::ostringstream out, err;
    ScriptRunner runner(loop, out);
    FlightOptions options;
    options.fps = 1;
    NmeaOutputs nmea;
    const int port = free_port();
    nmea.open("tcp:" + std::to_string(port));
    nmea.listen_to(options.mapper);
    const auto player = add_flight_commands(runner, options, err);
    nmea.attach(loop, replay_utc_clock(player));
    std::istringstream load("load w27_vario\nflight f.igc\nfly 10\n");
    ASSERT_EQ(runner.run(load, "<test>", err), 0) << err.str();
    const int client = connect_when_listening(port);
    ASSERT_GE(client, 0);
    // Lets every period of the stream run out first, so that the single frame flown after the seek
    // may send at once.
    usleep(1100 * 1000);
    std::istringstream seek("seek 100\nfly 1\n");
    ASSERT_EQ(runner.run_lines(seek, "<test>", err), 0) << err.str();
    // Paused there: frames go on without input (the presenter called as a
    // still frame calls it) for 2.5 s; the stream holds the place the seek
    // took it to, its time too, once a second.
    std::string held = read_for(client, 200);
    // 150 rounds of a sixtieth of a second make at least 2.5 s. The position sent at the seek and
    // its repeats after one and two seconds make three; the limits of two and four below leave
    // room for timing.
    for (int i = 0; i < 150; ++i) {
        nmea.present(loop.clock_ms());
        usleep(1000000 / 60);
        held += read_for(client, 0);
    }
    std::vector<std::string> positions;
    for (const std::string &s : split_sentences(held))
        if (s.starts_with("$GPRMC"))
            positions.push_back(s);
    ASSERT_GE(positions.size(), 2u) << held;
    EXPECT_LE(positions.size(), 4u) << held;
    AircraftState jumped;
    ASSERT_TRUE(read_rmc(positions.back(), jumped));
    // Seek 100 and one frame at 1 fps end at flight second 101, which is 12:01:41 and 47 + 1.313 /
    // 60 = 47.021883 degrees.
    EXPECT_NEAR(jumped.latitude_deg, expected_latitude(kStartS + 101), 1e-6) << positions.back();
    EXPECT_NE(positions.back().find(",120141.00,"), std::string::npos) << "the time jumps with the seek";
    // Whole sentences are compared, so a clock that ran on during the pause would fail here as
    // surely as a position that moved.
    EXPECT_EQ(positions[positions.size() - 2], positions.back()) << "a paused replay moved";
    close(client);
}

// A JSON number field of a gpsd report, NaN when absent.
double json_number(const std::string &line, const std::string &key)
{
    // The closing quote is part of the search, so that alt does not match altMSL. The 3 skips the
    // two quotes and the colon around the key, and atof stops at the comma after the number.
    const size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? std::nan("") : std::atof(line.c_str() + at + key.size() + 3);
}

double json_time_of_day(const std::string &line)
{
    const size_t at = line.find("\"time\":\"");
    if (at == std::string::npos)
        return std::nan("");
    int h = 0, m = 0;
    double s = 0;
    // Skips the 8 characters of the key and its opening quote, then the 11 of a date such as
    // 2026-12-14T. A time of 12:01:40 gives 43300 seconds.
    if (std::sscanf(line.c_str() + at + 8 + 11, "%d:%d:%lfZ", &h, &m, &s) != 3)
        return std::nan("");
    return h * 3600 + m * 60 + s;
}

bool have_program(const char *path)
{
    return access(path, X_OK) == 0;
}

TEST(NmeaOutPanel, RealGpsdFollowsAReplayedFlight)
{
    if (!have_program("/usr/sbin/gpsd") || !have_program("/usr/bin/gpspipe"))
        GTEST_SKIP() << "gpsd or gpspipe is not installed (Debian: gpsd, gpsd-clients)";
    testsupport::TempFolder folder;
    folder.write("f.igc", synthetic_igc(200));
    const int nmea_port = free_port();
    const pid_t panel = testsupport::start_panelhost(
        {"run", "f.igc", "--nmea-out", "tcp:127.0.0.1:" + std::to_string(nmea_port), "--speed", "8", "--out", "o"},
        folder);
    // The panel must be listening before gpsd is started with its address, so a throwaway
    // connection waits for that and is closed again.
    const int probe = connect_when_listening(nmea_port);
    ASSERT_GE(probe, 0) << "the panel's NMEA server never listened";
    close(probe);
    const int gpsd_port = free_port();
    const std::string pidfile = (folder.path() / "gpsd.pid").string();
    // With -N gpsd stays in the foreground of its background job, so the pid echoed by the shell
    // is the one to kill later. Its own output goes to the log, which leaves only that number in
    // the pipe and lets pclose return while gpsd runs on.
    const std::string gpsd = "/usr/sbin/gpsd -N -n -S " + std::to_string(gpsd_port) + " -P " + pidfile +
                             " tcp://127.0.0.1:" + std::to_string(nmea_port) + " >" +
                             (folder.path() / "gpsd.log").string() + " 2>&1 & echo $!";
    FILE *started = popen(gpsd.c_str(), "r");
    int gpsd_pid = 0;
    ASSERT_EQ(std::fscanf(started, "%d", &gpsd_pid), 1);
    pclose(started);
    usleep(500 * 1000);
    // Stops after 80 reports or 20 seconds, whichever comes first. At speed 8 the 200 s flight
    // lasts 25 s, so the replay is still moving while the reports are gathered.
    FILE *pipe = popen(("timeout 20 /usr/bin/gpspipe -w -n 80 127.0.0.1:" + std::to_string(gpsd_port)).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> tpv;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        if (std::string(line).find("\"class\":\"TPV\"") != std::string::npos &&
            std::string(line).find("\"lat\":") != std::string::npos)
            tpv.emplace_back(line);
    pclose(pipe);
    kill(gpsd_pid, SIGTERM);
    kill(panel, SIGINT);
    testsupport::finish_panelhost(panel, folder);
    ASSERT_GE(tpv.size(), 20u) << "gpsd reported too few fixes";
    int climbs = 0;
    for (const std::string &report : tpv) {
        // Each report is judged by its own time stamp, so neither the replay speed nor the delay
        // through gpsd enters the comparison.
        const double tod = json_time_of_day(report);
        ASSERT_FALSE(std::isnan(tod)) << report;
        // The fix a replay shows at that time, to the metre.
        EXPECT_NEAR(json_number(report, "lat"), expected_latitude(tod), 2.0 / 111000) << report;
        EXPECT_NEAR(json_number(report, "lon"), 8.0, 1e-7) << report;
        // The altitude is taken from altMSL when the report has it and from alt otherwise, since
        // the key depends on the gpsd installed. The 2.5 m allowed equal 1.25 s of climb.
        double alt = json_number(report, "altMSL");
        if (std::isnan(alt))
            alt = json_number(report, "alt");
        EXPECT_NEAR(alt, 1000 + kClimbMs * (tod - kStartS), 2.5) << report;
        const double climb = json_number(report, "climb");
        if (!std::isnan(climb)) {
            EXPECT_NEAR(climb, kClimbMs, 0.5) << report;
            ++climbs;
        }
    }
    EXPECT_GE(climbs, 10);
}

// A live sim through `panelhost run --fgfs PORT --nmea-out tcp:PORT`: each
// FlightGear packet's position reaches a TCP client, and the UTC is the
// wall's (a live sim flies now).
TEST(NmeaOutPanel, ALiveFlightGearFeedComesOutAsNmea)
{
    testsupport::TempFolder folder;
    const int fgfs_port = free_port(), nmea_port = free_port();
    const pid_t panel = testsupport::start_panelhost({"run", "--fgfs", "127.0.0.1:" + std::to_string(fgfs_port),
                                                      "--nmea-out", "tcp:127.0.0.1:" + std::to_string(nmea_port),
                                                      "--no-audio-vario", "--out", "o"},
                                                     folder);
    // Connected before the first packet goes out, so the client misses none of the output that the
    // packets cause.
    const int client = connect_when_listening(nmea_port);
    ASSERT_GE(client, 0) << "the panel's NMEA server never listened";
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(fgfs_port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    // 3 s of packets at 10 Hz, latitude stepping 1e-4 degrees (11 m) each.
    for (int i = 0; i < 30; ++i) {
        char packet[200];
        std::snprintf(packet, sizeof packet,
                      "%.3f,%.7f,8.0000000,3280.8,1000.0,50.00,52.00,0.00,0.0,0.0,0.0,10.0,270.0,0\n", 1.0 + i * 0.1,
                      47.0 + i * 1e-4);
        sendto(udp, packet, std::strlen(packet), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
        // Collects the output and paces the loop at once: up to 100 ms pass before the next packet
        // while the panel has nothing to say.
        received += read_for(client, 100);
    }
    received += read_for(client, 300);
    close(udp);
    close(client);
    kill(panel, SIGINT);
    const auto run = testsupport::finish_panelhost(panel, folder);
    int positions = 0, airspeeds = 0;
    double last_latitude = 0;
    // Taken after the run, so the sentences are some seconds older than this; the 30 s allowed
    // below cover that.
    const UtcStamp now = wall_utc();
    for (const std::string &s : split_sentences(received)) {
        ASSERT_FALSE(nmea_checked_body(s).empty()) << s;
        AircraftState r;
        // An RMC without a fix still reads as valid but leaves the latitude unknown, so such
        // sentences are passed over instead of failing.
        if (s.starts_with("$GPRMC") && read_rmc(s, r) && known(r.latitude_deg)) {
            // One of the packets' latitudes, to the sentence's rounding.
            const double step = (r.latitude_deg - 47.0) / 1e-4;
            // Half of the last RMC digit, 0.000005 minutes, is 8.3e-8 degrees or 0.00083 of a
            // step, which fits within the 0.002 allowed.
            EXPECT_NEAR(step, std::round(step), 2e-3) << s;
            EXPECT_GE(r.latitude_deg, last_latitude) << "positions went back: " << s;
            last_latitude = r.latitude_deg;
            // Skips the 7 characters of $GPRMC and its comma to reach hhmmss.ss. The line below
            // splits it: 120141.00 becomes 12 * 3600 + 1 * 60 + 41 = 43301.
            const double tod = std::atof(s.c_str() + 7);
            const double seconds = std::floor(tod / 10000) * 3600 + std::floor(std::fmod(tod, 10000) / 100) * 60 +
                                   std::fmod(tod, 100);
            // Folds the difference into half a day either way, so midnight does no harm: 86395
            // sent and 5 now differ by 86390, which comes out as -10.
            EXPECT_NEAR(std::fmod(seconds - now.seconds_of_day + 86400 + 43200, 86400) - 43200, 0, 30) << s;
            ++positions;
        }
        if (s.starts_with("$LXWP0") && read_lxwp0(s, r)) {
            EXPECT_NEAR(r.indicated_airspeed_kt, 50.0, 0.05) << s;
            ++airspeeds;
        }
    }
    EXPECT_GE(positions, 15) << received << run.err;
    EXPECT_GE(airspeeds, 10) << received;
    EXPECT_NEAR(last_latitude, 47.0 + 29e-4, 1e-7) << "the last packet's position is on the line";
}

} // namespace

// A FLARM's traffic on the NMEA input goes out as the FLARM sent it: each
// second's PFLAU and PFLAA, once, field for field.
TEST(NmeaOutPanel, FlarmTrafficOnTheNmeaInputPassesThrough)
{
    testsupport::TempFolder folder;
    const int nmea_in_port = free_port(), nmea_port = free_port();
    const pid_t panel = testsupport::start_panelhost({"run", "--nmea", "udp:127.0.0.1:" + std::to_string(nmea_in_port),
                                                      "--nmea-out", "tcp:127.0.0.1:" + std::to_string(nmea_port),
                                                      "--no-audio-vario", "--out", "o"},
                                                     folder);
    const int client = connect_when_listening(nmea_port);
    ASSERT_GE(client, 0) << "the panel's NMEA server never listened";
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(nmea_in_port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto send = [&](const std::string &body) {
        const std::string sentence = nmea_frame(body);
        sendto(udp, sentence.data(), sentence.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    };
    // A position until the panel reads its input (the output comes alive).
    std::string received;
    // Datagrams sent before the panel has opened its port are lost, so the same fix is repeated,
    // for about ten seconds at most. It is stamped 11:59:59 so that the three seconds that follow
    // still move time forward.
    for (int i = 0; i < 100 && received.empty(); ++i) {
        send("GPRMC,115959.00,A,4700.000,N,00800.000,E,46.6,0.0,141226,,,A");
        received = read_for(client, 100);
    }
    ASSERT_FALSE(received.empty()) << "the panel never read its NMEA input";
    // Three seconds of a FLARM: its position, then its status and two
    // targets whose north offset names the second.
    for (int second = 0; second < 3; ++second) {
        char rmc[128];
        std::snprintf(rmc, sizeof rmc, "GPRMC,1200%02d.00,A,4700.000,N,00800.000,E,46.6,0.0,141226,,,A", second);
        send(rmc);
        send("GPGGA,1200" + std::string(second < 10 ? "0" : "") + std::to_string(second) +
             ".00,4700.000,N,00800.000,E,1,08,1.0,1000.0,M,48.0,M,,");
        send("PFLAU,2,1,2,1,1,-45,2,50,750,DD8F12");
        // North runs from -700 to -702, which tells the seconds apart. The second target never
        // changes, so it shows that equal traffic in successive seconds is still sent each time.
        send("PFLAA,1,-" + std::to_string(700 + second) + ",-700,50,2,DD8F12,135,,28,1.5,1");
        send("PFLAA,0,1200,300,-20,1,4B1234,270,,35,-0.8,1");
        received += read_for(client, 1000);
    }
    received += read_for(client, 500);
    close(udp);
    close(client);
    kill(panel, SIGINT);
    const auto run = testsupport::finish_panelhost(panel, folder);
    int statuses = 0;
    std::vector<FlarmTarget> targets;
    // The received text starts with the output of the warm-up fix, so a position from there counts
    // as coming before the traffic.
    bool position_seen = false;
    for (const std::string &s : split_sentences(received)) {
        if (s.starts_with("$GPRMC"))
            position_seen = true;
        FlarmStatus status;
        if (s.starts_with("$PFLAU")) {
            ASSERT_TRUE(read_pflau(s, status)) << s;
            EXPECT_TRUE(position_seen) << "traffic before any position: " << s;
            EXPECT_EQ(status.alarm_level, 1) << s;
            EXPECT_EQ(status.relative_bearing_deg, -45) << s;
            EXPECT_EQ(status.relative_distance_m, 750) << s;
            EXPECT_EQ(status.id, 0xDD8F12u) << s;
            ++statuses;
        }
        FlarmTarget target;
        if (s.starts_with("$PFLAA")) {
            ASSERT_TRUE(read_pflaa(s, target)) << s;
            targets.push_back(target);
        }
    }
    // Exact counts, because a lost sentence and a repeated one are both errors: one status and two
    // targets for each of three seconds. The targets are asserted since the loop below indexes six
    // of them.
    EXPECT_EQ(statuses, 3) << received << run.err;
    ASSERT_EQ(targets.size(), 6u) << received;
    for (int second = 0; second < 3; ++second) {
        // Relies on the sending order being kept, near before far within each second: second 2 is
        // found at indexes 4 and 5, with the near target at -702.
        const FlarmTarget &near = targets[2 * second], &far = targets[2 * second + 1];
        EXPECT_EQ(near.north_m, -700 - second);
        EXPECT_EQ(near.east_m, -700);
        EXPECT_EQ(near.vertical_m, 50);
        EXPECT_EQ(near.track_deg, 135);
        EXPECT_EQ(near.alarm_level, 1);
        EXPECT_EQ(near.id, 0xDD8F12u);
        EXPECT_NEAR(near.climb_ms, 1.5, 1e-9);
        EXPECT_EQ(far.north_m, 1200);
        EXPECT_EQ(far.track_deg, 270);
        EXPECT_EQ(far.id_type, 1);
        EXPECT_EQ(far.id, 0x4B1234u);
    }
}
